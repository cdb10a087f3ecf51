
// Tiles main: one texel per tile of the main pass's target. Red: the
// effect's full main may be needed (fxTileBusy), 0 where its quiet form
// draws the same pixels. Green: the wrapper's inertia step may move a pixel
// of the tile, 0 where the spring displacement its low-pass reads is
// everywhere too short to move any. Blue: 1 where the quiet form draws
// transparent black at every pixel (fxTileClear), so the tile need not be
// drawn.
uniform int tilePixels;
// How far from its pixel the effect may sample, in uv: the inertia
// displacement at most.
uniform vec2 tileReach;
// Whether the green test runs at all (0: every tile is green), and the
// blue (0: no tile is blue).
uniform float stillTest;
uniform float clearTest;

// Whether the wrapper can draw where the effect drew transparent black:
// the studio light's rim and shadow fall beside the body (the wrapper's own
// test). Its motion reveal mixes in the input, which is transparent black
// there too when stabilised; the framework leaves the clear test off
// otherwise.
bool wrapperDrawsOnClear()
{
#if FX_MAKE_3D
	if ( Studio_3D > 0.001 )
		return true;
#endif
	return false;
}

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
	float clear = clearTest > 0.5 && busy < 0.5 && !wrapperDrawsOnClear() &&
	              fxTileClear( lo - tileReach, hi + tileReach ) ? 1.0 : 0.0;
	fragColor = vec4( busy, moving, clear, 0.0 );
}
