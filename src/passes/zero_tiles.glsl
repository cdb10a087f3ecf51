#version 410 core
// The tile test of a pass whose quiet form holds where its source is 0: one
// texel per tile, red 1 where the red of a source texel within `reach`
// texels of the tile is not 0 (a NaN is not 0). The field blurs read only
// the mask's red, and the first test's flags are red.
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 reach;     // in texels, along x and y
uniform int tilePixels;

void main()
{
	ivec2 size = textureSize( src, 0 );
	ivec2 tile = ivec2( gl_FragCoord.xy );
	ivec2 lo = max( tile * tilePixels - ivec2( reach ), ivec2( 0 ) );
	ivec2 hi = min( ( tile + 1 ) * tilePixels - 1 + ivec2( reach ), size - 1 );
	bool busy = false;
	for( int y = lo.y; y <= hi.y; ++y )
	{
		for( int x = lo.x; x <= hi.x; ++x )
			busy = busy || texelFetch( src, ivec2( x, y ), 0 ).r != 0.0;
	}
	fragColor = vec4( busy ? 1.0 : 0.0, 0.0, 0.0, 1.0 );
}
