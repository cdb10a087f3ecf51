
// Tiles main: one texel per tile of the main pass's target, 1 where the
// effect's full main may be needed and 0 where its quiet form draws the
// same pixels (all four channels, so that zero means zero).
uniform int tilePixels;
// How far from its pixel the effect may sample, in uv: the inertia
// displacement at most, plus a pixel for rounding.
uniform vec2 tileReach;

void main()
{
	vec2 t0 = floor( gl_FragCoord.xy ) * float( tilePixels );
	vec2 t1 = min( t0 + float( tilePixels ), resolution );
	// The tile's pixel centres, as the effect sees them in uv.
	vec2 lo = ( t0 + 0.5 ) / resolution - tileReach;
	vec2 hi = ( t1 - 0.5 ) / resolution + tileReach;
	fragColor = vec4( fxTileBusy( lo, hi ) ? 1.0 : 0.0 );
}
