#version 410 core
// The finest level of the displacement pyramid: per block of blockTexels
// physics texels a side, the longest spring displacement (ba) of every texel
// that a filtered read at a coordinate within the block can touch, gathered
// as for the alpha coverage. A displacement that is not a number counts as
// the longest there is.
out vec4 fragColor;

uniform sampler2D physTex;
uniform int blockTexels;  // even
uniform vec2 blocks;      // the blocks that cover the field; the rest are 0

void main()
{
	ivec2 b = ivec2( gl_FragCoord.xy );
	vec2 size = vec2( textureSize( physTex, 0 ) );
	int n = all( lessThan( vec2( b ), blocks ) ) ? blockTexels / 2 : -1;
	float m = 0.0;
	for ( int y = 0; y <= n; y++ )
	{
		for ( int x = 0; x <= n; x++ )
		{
			vec2 corner = vec2( b * blockTexels + 2 * ivec2( x, y ) ) / size;
			vec4 dx = textureGather( physTex, corner, 2 );
			vec4 dy = textureGather( physTex, corner, 3 );
			vec4 len = sqrt( dx * dx + dy * dy );
			for ( int i = 0; i < 4; i++ )
				m = isnan( len[ i ] ) || isinf( len[ i ] ) ? 3.0e38 : max( m, len[ i ] );
		}
	}
	fragColor = vec4( m );
}
