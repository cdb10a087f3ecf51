#version 410 core
// One coarser level of a max pyramid: the largest of the 2 x 2 texels
// of the level below that this texel covers (the finer level's size is a
// power of two, so none is left out).
out vec4 fragColor;

uniform sampler2D finer;  // only the level below is in the texture's range

void main()
{
	ivec2 last = textureSize( finer, 0 ) - 1;
	ivec2 i = 2 * ivec2( gl_FragCoord.xy );
	float m = max( max( texelFetch( finer, min( i, last ), 0 ).r,
	                    texelFetch( finer, min( i + ivec2( 1, 0 ), last ), 0 ).r ),
	               max( texelFetch( finer, min( i + ivec2( 0, 1 ), last ), 0 ).r,
	                    texelFetch( finer, min( i + 1, last ), 0 ).r ) );
	fragColor = vec4( m );
}
