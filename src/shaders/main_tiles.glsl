
// Tiles main: one texel per tile of the main pass's target. Red: the
// effect's full main may be needed (fxTileBusy), 0 where its quiet form
// draws the same pixels. Green: the wrapper's inertia step may move a pixel
// of the tile, 0 where the spring displacement its low-pass reads is
// everywhere too short to move any.
uniform int tilePixels;
// How far from its pixel the effect may sample, in uv: the inertia
// displacement at most.
uniform vec2 tileReach;
// Whether the green test runs at all (0: every tile is green).
uniform float stillTest;

void main()
{
	vec2 t0 = floor( gl_FragCoord.xy ) * float( tilePixels );
	vec2 t1 = min( t0 + float( tilePixels ), resolution );
	// The tile's pixel centres in uv, a pixel wider for rounding.
	vec2 lo = ( t0 - 0.5 ) / resolution;
	vec2 hi = ( t1 + 0.5 ) / resolution;
	float busy = fxTileBusy( lo - tileReach, hi + tileReach ) ? 1.0 : 0.0;

	float moving = 1.0;
	if ( stillTest > 0.5 )
	{
		// The low-pass reads up to kInertiaRadius of the picture's height
		// away, and moves nothing below kInertiaStill (less a margin for
		// its rounding).
		vec2 r = vec2( kInertiaRadius * resolution.y / max( resolution.x, 1.0 ), kInertiaRadius );
		vec2 blocks = vec2( textureSize( physField, 0 ) ) / displacementBlock;
		float longest = maxOverBlocks( displacementPyramid, displacementLevels,
		                               clamp( lo - r, 0.0, 1.0 ) * blocks,
		                               clamp( hi + r, 0.0, 1.0 ) * blocks );
		moving = longest >= kInertiaStill * 0.99 ? 1.0 : 0.0;
	}
	fragColor = vec4( busy, moving, 0.0, 0.0 );
}
