
// ---------------------------------------------------------------- Sand

// Release time of a position: points close to the silhouette edge the wind
// blows toward go first. Smooth and costly, so it runs once per frame in the
// pre pass and the main pass only reads it back.
float relKCalc( vec2 P, vec2 dir )
{
	float d = 0.6;
	// Most points leave the body within a step or two: a bound known only
	// when the program runs keeps this a loop that ends when they all have.
	for ( int i = 1; i <= runtimeCount( 12 ); i++ )
	{
		float t = float( i ) / 12.0 * 0.6;
		if ( field( toUV( P + dir * t ) ).r < 0.5 )
		{
			d = t;
			break;
		}
	}
	// A NaN Spread from the host would poison the whole map; treat it as none.
	float ragged = ( fbm2( P * 7.0 ) - 0.5 ) * Spread;
	if ( isnan( ragged ) )
		ragged = 0.0;
	return clamp( d / 0.6 + ragged, 0.0, 1.0 ) * 0.85 + 0.03;
}

// Where the loop is, 0..1: grains are released as it passes their body's
// release time.
float loopPhase()
{
	return int( Mode + 0.5 ) == 1 ? Progress : fract( time / Loop_Time );
}

vec2 windDir()
{
	float theta = radians( Direction );
	return vec2( cos( theta ), sin( theta ) );
}

vec4 fxPre( vec2 uv )
{
	return vec4( relKCalc( toP( uv ), windDir() ) );
}

float relK( vec2 P, vec2 dir )
{
	return preAt( toUV( P ) ).r;
}

// Whether a grain can be drawn anywhere in the uv rectangle [lo, hi]. A
// grain is drawn at most 0.35 of its cell from its turbulent position, less
// than 3 s after its release (it has faded out by then) and no longer ago
// than the loop began, and comes from a point of the body (alpha at least
// 0.3) that it left along its layer's wind: where no such point can lie,
// the layers draw nothing.
bool fxTileBusy( vec2 lo, vec2 hi )
{
	// The layers' winds are one direction at three speeds plus one lift, so
	// their travel over a span of ages lies in the box of the slowest's and
	// the fastest's at either end; the last layer's cell is the widest.
	vec2 dir = windDir();
	vec2 slow = ( dir * 0.12 + vec2( 0.0, 0.02 ) ) * Wind;
	vec2 fast = ( dir * 0.24 + vec2( 0.0, 0.02 ) ) * Wind;
	float cell = 0.35 * abs( Grain / 1080.0 * 2.2 );
	vec2 Plo = toP( lo );
	vec2 Phi = toP( hi );
	// A release time is never below 0, so no grain is older than the loop.
	float k = loopPhase();
	if ( isnan( k ) || isinf( k ) || isnan( Loop_Time ) || isinf( Loop_Time ) )
		return true;
	float oldest = min( 3.0, max( k, 0.0 ) * abs( Loop_Time ) );
	// The travel in four steps of age, each with the turbulence at its widest.
	for ( int step = 0; step < 4; step++ )
	{
		float a0 = oldest * 0.25 * float( step );
		float a1 = oldest * 0.25 * float( step + 1 );
		vec2 dLo = min( min( slow * a0, slow * a1 ), min( fast * a0, fast * a1 ) );
		vec2 dHi = max( max( slow * a0, slow * a1 ), max( fast * a0, fast * a1 ) );
		float r = cell + 0.03 * abs( Turbulence ) * a1;
		// Below the grain's 0.3 by a margin for the filter's rounding.
		if ( inputAlphaMax( toUV( Plo - dHi - r ), toUV( Phi - dLo + r ) ) >= 0.299 )
			return true;
	}
	return false;
}

// Whether the quiet form draws transparent black wherever its reads lie in
// the uv rectangle [lo, hi]: it shows the input there or nothing, and a
// picture of alpha 0 finishes as transparent black whatever its colour.
bool fxTileClear( vec2 lo, vec2 hi )
{
	return inputAlphaMax( lo, hi ) <= 0.0;
}

void main()
{
	SETUP

	float k = loopPhase();
	float T = k * Loop_Time;
	vec2 dir = windDir();

	vec4 res = relK( P, dir ) > k ? srcPM( uv ) : vec4( 0.0 );

	// Where no grain can land (fxTileBusy below), the layers are left out.
	if ( fxQuiet < 0.5 )
	{
		for ( int layer = 0; layer < 3; layer++ )
		{
			float fl = float( layer );
			float cs = Grain / 1080.0 * ( 1.0 + 0.6 * fl );
			vec2 vel = ( dir * ( 0.12 + 0.06 * fl ) + vec2( 0.0, 0.02 ) ) * Wind;

			// The grid travels with the grains, so a cell keeps its grain.
			vec2 cid = floor( ( P - vel * T ) / cs );
			vec3 h = hash32( cid + 19.0 * fl );
			if ( h.x > Density )
				continue;
			vec2 pos = ( cid + 0.5 ) * cs + vel * T;

			// Where the grain left the body: the point whose release time, plus
			// the travel since, puts it here now, in three steps. A step that
			// leaves the point where it was would only be repeated by the rest
			// (a grain not yet released stays at its cell's centre), so the loop
			// ends there; it stays a loop, which a block of pixels leaves once
			// every pixel is done.
			vec2 org = pos;
			float age = 0.0;
			for ( int it = 0; it < runtimeCount( 3 ); it++ )
			{
				age = max( k - relK( org, dir ), 0.0 ) * Loop_Time;
				vec2 next = pos - vel * age;
				if ( next == org )
					break;
				org = next;
			}
			if ( age <= 0.0 )
				continue;

			vec2 turb = ( vec2( vnoise( org * 40.0 + age ), vnoise( org * 40.0 + 7.0 - age ) ) - 0.5 )
			            * Turbulence * 0.06 * age;
			vec2 dd = abs( P - ( pos + turb ) );
			if ( max( dd.x, dd.y ) > 0.35 * cs )
				continue;

			vec4 sp = srcPM( toUV( org ) );
			float fade = 1.0 - smoothstep( 1.0, 3.0, age );
			if ( sp.a < 0.3 || fade <= 0.0 )
				continue;
			res = vec4( sp.rgb / sp.a * ( 1.0 + 0.2 * h.y ), 1.0 ) * fade;
		}
	}

	vec3 col = res.a > 1e-4 ? res.rgb / res.a : vec3( 0.0 );
	fragColor = finish( col, res.a, uv );
}
