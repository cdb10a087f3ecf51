#version 410 core
// The finest level of a max pyramid: per block of blockTexels source texels
// a side, the largest value of every texel that a filtered read at a
// coordinate within the block can touch. Those are the block's texels and
// one more on each side, fetched by gathers centred on the texel corners
// from the block's first to its last edge, so the source's own wrap mode
// picks the neighbours outside the texture. The value is alpha (the input's
// coverage), with DISPLACEMENT_LENGTH the length of the spring
// displacement (ba), or with FIELD_HEIGHT the mask field's blue (the studio
// light's height); a value that is not a number counts as the largest there
// is.
out vec4 fragColor;

uniform sampler2D src;
uniform int blockTexels;  // even
uniform vec2 blocks;      // the blocks that cover the picture; the rest are 0

// A value that is not a number counts as the largest there is.
vec4 finiteOrLargest( vec4 v )
{
	for ( int i = 0; i < 4; i++ )
	{
		if ( isnan( v[ i ] ) || isinf( v[ i ] ) )
			v[ i ] = 3.0e38;
	}
	return v;
}

// The values of the four texels around a texel corner (in uv).
vec4 valuesAround( vec2 corner )
{
#ifdef DISPLACEMENT_LENGTH
	vec4 dx = textureGather( src, corner, 2 );
	vec4 dy = textureGather( src, corner, 3 );
	return finiteOrLargest( sqrt( dx * dx + dy * dy ) );
#elif defined( FIELD_HEIGHT )
	return finiteOrLargest( textureGather( src, corner, 2 ) );
#else
	return textureGather( src, corner, 3 );
#endif
}

void main()
{
	ivec2 b = ivec2( gl_FragCoord.xy );
	vec2 size = vec2( textureSize( src, 0 ) );
	// Outside the picture's blocks, no loop iteration runs.
	int n = all( lessThan( vec2( b ), blocks ) ) ? blockTexels / 2 : -1;
	float m = 0.0;
	for ( int y = 0; y <= n; y++ )
	{
		for ( int x = 0; x <= n; x++ )
		{
			vec4 v = valuesAround( vec2( b * blockTexels + 2 * ivec2( x, y ) ) / size );
			m = max( m, max( max( v.x, v.y ), max( v.z, v.w ) ) );
		}
	}
	fragColor = vec4( m );
}
