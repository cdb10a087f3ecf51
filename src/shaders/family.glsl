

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
