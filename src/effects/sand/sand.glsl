

// ---------------------------------------------------------------- DORO helpers
// Shared opening and ending of the DORO effect family, plus small picture
// helpers the family's looks are written with.

// One line: GLSL 4.10 has no line continuation.
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3( 0.0 ); float L = luma( s );

vec3 S( vec2 p )
{
	return srcRGB( p );
}

float LU( vec2 p )
{
	return luma( srcRGB( p ) );
}

// A counter that steps r times per second.
float tick( float r )
{
	return floor( time * r );
}

float grain( float amt )
{
	return ( hash21( gl_FragCoord.xy + fract( time * 13.7 ) * 97.0 ) - 0.5 ) * amt;
}

vec3 rgb2hsv( vec3 c )
{
	vec4 K = vec4( 0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0 );
	vec4 p = mix( vec4( c.bg, K.wz ), vec4( c.gb, K.xy ), step( c.b, c.g ) );
	vec4 q = mix( vec4( p.xyw, c.r ), vec4( c.r, p.yzx ), step( p.x, c.r ) );
	float d = q.x - min( q.w, q.y );
	return vec3( abs( q.z + ( q.w - q.y ) / ( 6.0 * d + 1e-10 ) ), d / ( q.x + 1e-10 ), q.x );
}

vec3 hsv2rgb( vec3 c )
{
	vec3 p = abs( fract( c.x + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 );
	return c.z * mix( vec3( 1.0 ), clamp( p - 1.0, 0.0, 1.0 ), c.y );
}

vec3 hueRGB( float h, float sat )
{
	return hsv2rgb( vec3( fract( h ), sat, 1.0 ) );
}

float contrastF( float v, float c )
{
	return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 );
}

// Sobel gradient magnitude of the picture's luma, r pixels apart.
float edgeMag( vec2 uv, float r )
{
	vec2 o = r / resolution;
	float tl = LU( uv + vec2( -o.x, o.y ) );
	float tc = LU( uv + vec2( 0.0, o.y ) );
	float tr = LU( uv + vec2( o.x, o.y ) );
	float ml = LU( uv + vec2( -o.x, 0.0 ) );
	float mr = LU( uv + vec2( o.x, 0.0 ) );
	float bl = LU( uv + vec2( -o.x, -o.y ) );
	float bc = LU( uv + vec2( 0.0, -o.y ) );
	float br = LU( uv + vec2( o.x, -o.y ) );
	float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
	float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
	return length( vec2( gx, gy ) );
}

// Blur of radius r pixels: the centre and two rings of eight taps.
vec3 blurR( vec2 uv, float r )
{
	vec3 sum = 2.0 * S( uv );
	float weight = 2.0;
	for ( int i = 0; i < 8; i++ )
	{
		float angle = float( i ) * 0.785398 + 0.39;
		vec2 d = vec2( cos( angle ), sin( angle ) ) / resolution;
		sum += S( uv + d * r ) + 1.5 * S( uv + d * r * 0.5 );
		weight += 2.5;
	}
	return sum / weight;
}

// Distances to the nearest and second-nearest cell feature point.
vec2 vor( vec2 q )
{
	vec2 base = floor( q );
	float d1 = 9.0;
	float d2 = 9.0;
	for ( int y = -1; y <= 1; y++ )
	{
		for ( int x = -1; x <= 1; x++ )
		{
			vec2 id = base + vec2( float( x ), float( y ) );
			float d = length( q - ( id + hash22( id ) ) );
			if ( d < d1 )
			{
				d2 = d1;
				d1 = d;
			}
			else if ( d < d2 )
			{
				d2 = d;
			}
		}
	}
	return vec2( d1, d2 );
}

// Common ending: volume light, blend with the untouched input by Mix, and a
// guarded premultiplied result.
vec4 finish( vec3 col, float alpha, vec2 uv )
{
	vec4 o = srcPM( uv );
	vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3( 0.0 );
	vec3 c = mix( orig, clamp( vol3D( clamp( col, 0.0, 1.0 ), uv, Volume_3D ), 0.0, 1.0 ), Mix );
	float aa = mix( o.a, clamp( alpha, 0.0, 1.0 ), Mix );
	return safePM( vec4( c * aa, aa ) );
}

// ---------------------------------------------------------------- Sand

// Release time of a position: points close to the silhouette edge the wind
// blows toward go first. Smooth and costly, so it runs once per frame in the
// pre pass and the main pass only reads it back.
float relKCalc( vec2 P, vec2 dir )
{
	float d = 0.6;
	for ( int i = 1; i <= 12; i++ )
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

void main()
{
	SETUP

	float k = int( Mode + 0.5 ) == 1 ? Progress : fract( time / Loop_Time );
	float T = k * Loop_Time;
	vec2 dir = windDir();

	vec4 res = relK( P, dir ) > k ? srcPM( uv ) : vec4( 0.0 );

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
		// the travel since, puts it here now.
		vec2 org = pos;
		float age = 0.0;
		for ( int it = 0; it < 3; it++ )
		{
			age = max( k - relK( org, dir ), 0.0 ) * Loop_Time;
			org = pos - vel * age;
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

	vec3 col = res.a > 1e-4 ? res.rgb / res.a : vec3( 0.0 );
	fragColor = finish( col, res.a, uv );
}
