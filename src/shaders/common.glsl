
// ---------------------------------------------------------------- QorFX common
// What every effect program of the family is written with: the fields the
// frame pipeline hands over, coordinate helpers, hashes and noise, colour and
// alpha helpers. uv space is 0..1 over the visible picture; P space scales x by
// the aspect so that distances are isotropic and the picture is 1 unit high.

#define PI 3.14159265359
#define TAU 6.28318530718

uniform vec2 maxUV;             // used part of the input texture
uniform sampler2D maskField;    // r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;
uniform float beatClock;        // bars on the host's beat clock
uniform sampler2D motionField;  // r motion history, g raw motion, b luma
uniform sampler2D physField;    // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;     // past frames, newest first
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;           // seconds, component i for echoTex<i>
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;

// ---- fields and memory (every lookup clamps to the picture)

vec4 motionAt( vec2 p ) { return texture( motionField, clamp( p, 0.0, 1.0 ) ); }
vec2 bodyVel( vec2 p ) { return texture( physField, clamp( p, 0.0, 1.0 ) ).rg; }
vec2 inertiaD( vec2 p ) { return texture( physField, clamp( p, 0.0, 1.0 ) ).ba; }

vec4 echoAt( int i, vec2 p )
{
	vec2 q = clamp( p, 0.0, 1.0 );
	if ( i == 0 ) return texture( echoTex0, q );
	if ( i == 1 ) return texture( echoTex1, q );
	if ( i == 2 ) return texture( echoTex2, q );
	return texture( echoTex3, q );
}

vec4 stateAt( vec2 p ) { return texture( stateTex, clamp( p, 0.0, 1.0 ) ); }

// The texel under p, unfiltered: for per-cell data.
vec4 stateCell( vec2 p )
{
	ivec2 s = textureSize( stateTex, 0 );
	return texelFetch( stateTex, clamp( ivec2( p * vec2( s ) ), ivec2( 0 ), s - 1 ), 0 );
}

vec4 preAt( vec2 p ) { return texture( preTex, clamp( p, 0.0, 1.0 ) ); }

vec4 preCell( vec2 p )
{
	ivec2 s = textureSize( preTex, 0 );
	return texelFetch( preTex, clamp( ivec2( p * vec2( s ) ), ivec2( 0 ), s - 1 ), 0 );
}

vec4 field( vec2 p ) { return texture( maskField, clamp( p, 0.0, 1.0 ) ); }

// Gradient of one mask-field channel in uv units; points into the subject.
vec2 fieldGrad( vec2 p, int ch )
{
	vec2 e = fieldTexel * 1.5;
	float gx = field( p + vec2( e.x, 0.0 ) )[ ch ] - field( p - vec2( e.x, 0.0 ) )[ ch ];
	float gy = field( p + vec2( 0.0, e.y ) )[ ch ] - field( p - vec2( 0.0, e.y ) )[ ch ];
	return vec2( gx, gy ) / ( 2.0 * e );
}

// ---- loops that end early

// n, known only when the program runs. A loop that breaks as soon as its
// pixel is done costs a block of pixels only the steps one of them still
// takes, as long as it stays a loop: with a bound it can see, the compiler
// unrolls it, and a software rasteriser then runs every step under a mask.
// maxUV, the used part of the input, is never negative.
int runtimeCount( int n ) { return maxUV.x < 0.0 ? 0 : n; }

// ---- coordinates

float ASPECT() { return resolution.x / max( resolution.y, 1.0 ); }
float PX() { return 1.0 / max( resolution.y, 1.0 ); }
vec2 toP( vec2 uv ) { return vec2( uv.x * ASPECT(), uv.y ); }
vec2 toUV( vec2 P ) { return vec2( P.x / ASPECT(), P.y ); }

// rot2( a ) * v turns v counter-clockwise by a radians.
mat2 rot2( float a )
{
	float c = cos( a );
	float s = sin( a );
	return mat2( c, s, -s, c );
}

// ---- hashes, all in 0..1

float hash11( float p )
{
	p = fract( p * 0.1031 );
	p *= p + 33.33;
	p *= p + p;
	return fract( p );
}

float hash21( vec2 p )
{
	vec3 q = fract( p.xyx * 0.1031 );
	q += dot( q, q.yzx + 33.33 );
	return fract( ( q.x + q.y ) * q.z );
}

vec2 hash22( vec2 p )
{
	vec3 q = fract( p.xyx * vec3( 0.1031, 0.1030, 0.0973 ) );
	q += dot( q, q.yzx + 33.33 );
	return fract( ( q.xx + q.yz ) * q.zy );
}

vec3 hash32( vec2 p )
{
	vec3 q = fract( p.xyx * vec3( 0.1031, 0.1030, 0.0973 ) );
	q += dot( q, q.yxz + 33.33 );
	return fract( ( q.xxy + q.yzz ) * q.zyx );
}

// ---- noise

// Value noise, 0..1.
float vnoise( vec2 p )
{
	vec2 i = floor( p );
	vec2 f = fract( p );
	vec2 u = f * f * ( 3.0 - 2.0 * f );
	return mix( mix( hash21( i ), hash21( i + vec2( 1.0, 0.0 ) ), u.x ),
	            mix( hash21( i + vec2( 0.0, 1.0 ) ), hash21( i + vec2( 1.0, 1.0 ) ), u.x ), u.y );
}

vec3 _m289( vec3 x ) { return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0; }
vec4 _m289( vec4 x ) { return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0; }
vec4 _perm( vec4 x ) { return _m289( ( ( x * 34.0 ) + 1.0 ) * x ); }
vec4 _tis( vec4 r ) { return 1.79284291400159 - 0.85373472095314 * r; }

// 3D simplex noise (mod-289 permutation polynomial), about -1..1.
float snoise( vec3 v )
{
	const vec2 k1 = vec2( 1.0 / 6.0, 1.0 / 3.0 );
	const vec4 k2 = vec4( 0.0, 0.5, 1.0, 2.0 );

	vec3 i = floor( v + dot( v, k1.yyy ) );
	vec3 x0 = v - i + dot( i, k1.xxx );

	vec3 g = step( x0.yzx, x0.xyz );
	vec3 l = 1.0 - g;
	vec3 i1 = min( g, l.zxy );
	vec3 i2 = max( g, l.zxy );
	vec3 x1 = x0 - i1 + k1.xxx;
	vec3 x2 = x0 - i2 + k1.yyy;
	vec3 x3 = x0 - k2.yyy;

	i = _m289( i );
	vec4 p = _perm( _perm( _perm( i.z + vec4( 0.0, i1.z, i2.z, 1.0 ) )
	                       + i.y + vec4( 0.0, i1.y, i2.y, 1.0 ) )
	                + i.x + vec4( 0.0, i1.x, i2.x, 1.0 ) );

	// Gradients from a 7 x 7 grid on the octahedron.
	float n = 0.142857142857;
	vec3 ns = n * k2.wyz - k2.xzx;
	vec4 j = p - 49.0 * floor( p * ns.z * ns.z );
	vec4 x_ = floor( j * ns.z );
	vec4 y_ = floor( j - 7.0 * x_ );
	vec4 x = x_ * ns.x + ns.y;
	vec4 y = y_ * ns.x + ns.y;
	vec4 h = 1.0 - abs( x ) - abs( y );
	vec4 b0 = vec4( x.xy, y.xy );
	vec4 b1 = vec4( x.zw, y.zw );
	vec4 s0 = floor( b0 ) * 2.0 + 1.0;
	vec4 s1 = floor( b1 ) * 2.0 + 1.0;
	vec4 sh = -step( h, vec4( 0.0 ) );
	vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
	vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
	vec3 p0 = vec3( a0.xy, h.x );
	vec3 p1 = vec3( a0.zw, h.y );
	vec3 p2 = vec3( a1.xy, h.z );
	vec3 p3 = vec3( a1.zw, h.w );
	vec4 nrm = _tis( vec4( dot( p0, p0 ), dot( p1, p1 ), dot( p2, p2 ), dot( p3, p3 ) ) );
	p0 *= nrm.x;
	p1 *= nrm.y;
	p2 *= nrm.z;
	p3 *= nrm.w;

	vec4 m = max( 0.6 - vec4( dot( x0, x0 ), dot( x1, x1 ), dot( x2, x2 ), dot( x3, x3 ) ), 0.0 );
	m = m * m;
	return 42.0 * dot( m * m, vec4( dot( p0, x0 ), dot( p1, x1 ), dot( p2, x2 ), dot( p3, x3 ) ) );
}

// Five octaves of value noise, 0..1.
float fbm2( vec2 p )
{
	float s = 0.0;
	float a = 0.5;
	for ( int o = 0; o < 5; o++ )
	{
		s += a * vnoise( p );
		p = ( rot2( 0.5 ) * p ) * 2.03 + 11.7;
		a *= 0.5;
	}
	return s / 0.96875;
}

// Four octaves of simplex noise, about 0..1.
float fbm3( vec3 p )
{
	float s = 0.0;
	float a = 0.5;
	for ( int o = 0; o < 4; o++ )
	{
		s += a * snoise( p );
		p = p * 2.02 + vec3( 5.1, 1.7, 9.3 );
		a *= 0.5;
	}
	return 0.5 + 0.5 * s / 0.9375;
}

// ---- colour and input (premultiplied unless a name says otherwise)

float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

// Positions outside the picture clamp to its edge, never into the unused
// part of the input texture.
vec4 srcPM( vec2 p ) { return texture( inputTexture, clamp( p, 0.0, 1.0 ) * maxUV ); }

// ---- the wrapper's inertia step
// Its low-pass reads a disc of this radius, in picture heights, and it
// moves nothing where the low-passed displacement is below the threshold;
// the tile test bounds both.
const float kInertiaRadius = 0.04;
const float kInertiaStill = 0.0015;

// ---- quiet tiles
// An effect whose costly part can only matter near something it can find
// out per tile (for sand: near the body its grains leave) tells the
// framework so with fxTileBusy, and leaves that part out where fxQuiet is
// 1. The framework then draws the main program in forms over the target:
// the quiet form where fxTileBusy said no, the still form (the wrapper's
// inertia step left out, fxStill) where the step can move nothing, both,
// or the full program. A form must give the same pixels as the full
// program wherever the tile test allowed it. fxTileClear( lo, hi ) says
// that the quiet form draws transparent black (all four channels 0) at
// every pixel whose reads lie in the uv rectangle [lo, hi]; such tiles are
// not drawn at all.
#ifndef fxQuiet
uniform float fxQuiet;
#endif

// The largest of a value over a rectangle [a, b] of blocks (coordinates in
// blocks of a max pyramid's finest level, b not below a), or more, from at
// most five texels a side at the coarsest level that spans it so.
float maxOverBlocks( sampler2D pyramid, int levels, vec2 a, vec2 b )
{
	float span = max( b.x - a.x, b.y - a.y );
	int top = max( levels - 1, 0 );
	int level = min( span <= 4.0 ? 0 : int( ceil( log2( span * 0.25 ) ) ), top );
	ivec2 last = textureSize( pyramid, level ) - 1;
	float scale = exp2( -float( level ) );
	ivec2 i0 = clamp( ivec2( floor( a * scale ) ), ivec2( 0 ), last );
	ivec2 i1 = clamp( ivec2( floor( b * scale ) ), ivec2( 0 ), last );
	float m = 0.0;
	for ( int y = 0; y < 5; y++ )
	{
		for ( int x = 0; x < 5; x++ )
		{
			ivec2 i = min( i0 + ivec2( x, y ), i1 );
			m = max( m, texelFetch( pyramid, i, level ).r );
		}
	}
	return m;
}

// Largest input alpha per block of coverageBlock x coverageBlock input
// texels: of every texel a filtered read at a coordinate inside the block
// can touch, as the input's own wrap mode picks them.
uniform sampler2D alphaCoverage;
uniform float coverageBlock;
uniform int coverageLevels;

// The same for the length of the spring displacement (physField's ba), per
// block of displacementBlock texels of the physics field.
uniform sampler2D displacementPyramid;
uniform float displacementBlock;
uniform int displacementLevels;

// The same for the mask field's height (blue), per block of heightBlock
// field texels.
uniform sampler2D heightPyramid;
uniform float heightBlock;
uniform int heightLevels;

// The largest alpha a srcPM read anywhere in the uv rectangle [lo, hi] can
// return, or more: a rectangle with a NaN or infinite corner may see any.
float inputAlphaMax( vec2 lo, vec2 hi )
{
	vec4 corners = vec4( lo, hi );
	if ( any( isnan( corners ) ) || any( isinf( corners ) ) )
		return 3.0e38;
	// In blocks, as srcPM clamps and scales.
	vec2 texels = maxUV * vec2( textureSize( inputTexture, 0 ) ) / coverageBlock;
	return maxOverBlocks( alphaCoverage, coverageLevels, clamp( lo, 0.0, 1.0 ) * texels,
	                      clamp( max( lo, hi ), 0.0, 1.0 ) * texels );
}

vec3 srcRGB( vec2 p )
{
	vec4 c = srcPM( p );
	return c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
}

// The subject mask at full resolution, keyed like the low-resolution field.
float maskAt( vec2 p )
{
	vec4 c = srcPM( p );
	if ( Scope < 0.5 ) return 1.0;
	int m = int( Mask_Source + 0.5 );
	if ( m == 1 )
	{
		vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
		return smoothstep( Luma_Key - 0.04, Luma_Key + 0.04, luma( s ) ) * step( 1e-4, c.a );
	}
	return c.a;
}

vec3 grad4( float t, vec3 a, vec3 b, vec3 c, vec3 d )
{
	t = clamp( t, 0.0, 1.0 ) * 3.0;
	if ( t < 1.0 ) return mix( a, b, t );
	if ( t < 2.0 ) return mix( b, c, t - 1.0 );
	return mix( c, d, t - 2.0 );
}

vec3 hex( int h )
{
	return vec3( ( h >> 16 ) & 255, ( h >> 8 ) & 255, h & 255 ) / 255.0;
}

vec4 outPM( vec3 c, float a )
{
	float k = clamp( a, 0.0, 1.0 );
	return vec4( clamp( c, 0.0, 1.0 ) * k, k );
}

// The last word on any colour: NaN or infinity anywhere gives transparent
// black, everything else becomes a valid premultiplied pixel.
vec4 safePM( vec4 c )
{
	if ( any( isnan( c ) ) || any( isinf( c ) ) ) return vec4( 0.0 );
	c = clamp( c, 0.0, 1.0 );
	return vec4( min( c.rgb, vec3( c.a ) ), c.a );
}

vec4 over( vec4 top, vec4 under ) { return top + under * ( 1.0 - top.a ); }

// Lays a premultiplied hud over a straight colour with coverage alpha.
void hudOver( inout vec3 col, inout float alpha, vec4 hud )
{
	float na = hud.a + alpha * ( 1.0 - hud.a );
	if ( na > 1e-4 ) col = ( hud.rgb + col * alpha * ( 1.0 - hud.a ) ) / na;
	alpha = na;
}
