#version 410 core
// The finest level of the alpha coverage: per block of blockTexels input
// texels a side, the largest alpha of every texel that a filtered read at a
// coordinate within the block can touch. Those are the block's texels and
// one more on each side, fetched by gathers centred on the texel corners
// from the block's first to its last edge, so the input's own wrap mode
// picks the neighbours outside the texture.
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform int blockTexels;  // even
uniform vec2 blocks;      // the blocks that cover the picture; the rest are 0

void main()
{
	ivec2 b = ivec2( gl_FragCoord.xy );
	vec2 size = vec2( textureSize( inputTexture, 0 ) );
	// Outside the picture's blocks, no loop iteration runs.
	int n = all( lessThan( vec2( b ), blocks ) ) ? blockTexels / 2 : -1;
	float m = 0.0;
	for ( int y = 0; y <= n; y++ )
	{
		for ( int x = 0; x <= n; x++ )
		{
			vec2 corner = vec2( b * blockTexels + 2 * ivec2( x, y ) );
			vec4 a = textureGather( inputTexture, corner / size, 3 );
			m = max( m, max( max( a.x, a.y ), max( a.z, a.w ) ) );
		}
	}
	fragColor = vec4( m );
}
