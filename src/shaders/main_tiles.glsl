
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

// Whether the height pyramid was drawn: only while the studio light is on.
uniform float heightTest;

// The studio light's tube and both drop shadows are transparent where the
// field's height at the pixel and at the shadows' two offsets is at most
// this: the shadows start above it, and the tube lies near a height of 0.57
// within a half width the lumps widen to at most about 0.18.
const float kStudioClearHeight = 0.05;

// The largest height a field read anywhere in the uv rectangle [lo, hi] can
// return, or more, as field() clamps.
float fieldHeightMax( vec2 lo, vec2 hi )
{
	vec2 blocks = vec2( textureSize( maskField, 0 ) ) / heightBlock;
	return maxOverBlocks( heightPyramid, heightLevels, clamp( lo, 0.0, 1.0 ) * blocks,
	                      clamp( max( lo, hi ), 0.0, 1.0 ) * blocks );
}

// Whether the wrapper can draw where the effect drew transparent black, for
// pixels whose own uv lies in [lo, hi]: the studio light's rim and shadow
// fall beside the body (the wrapper reads them at the pixel, not where the
// inertia moved it). Its motion reveal mixes in the input, which is
// transparent black there too when stabilised; the framework leaves the
// clear test off otherwise.
bool wrapperDrawsOnClear( vec2 lo, vec2 hi )
{
#if FX_MAKE_3D
	if ( Studio_3D > 0.001 )
	{
		// The bound on the tube's width holds up to a Studio_3D of 1.
		if ( heightTest < 0.5 || !( Studio_3D <= 1.0 ) )
			return true;
		float m = max( fieldHeightMax( lo, hi ),
		               max( fieldHeightMax( lo - kShadowFar, hi - kShadowFar ),
		                    fieldHeightMax( lo - kShadowNear, hi - kShadowNear ) ) );
		return m > kStudioClearHeight;
	}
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
	float clear = clearTest > 0.5 && busy < 0.5 && !wrapperDrawsOnClear( lo, hi ) &&
	              fxTileClear( lo - tileReach, hi + tileReach ) ? 1.0 : 0.0;
	fragColor = vec4( busy, moving, clear, 0.0 );
}
