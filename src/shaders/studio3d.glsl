
// ---------------------------------------------------------------- QorFX studio 3D
// Relief lighting that turns the flat keyed subject into a lit, rounded body.
// The blurred mask channels are the height field (0.65 wide + 0.35 small
// blur); luma adds fine relief inside the subject.

// What both looks read from the mask field: the field at uv (F) and, from its
// four neighbours two texels away, the height gradient (gB), the luma
// gradient inside the subject (gL) and the silhouette gradient (gM).
struct FxRelief
{
	vec4 F;
	vec2 gB;
	vec2 gL;
	vec2 gM;
};

FxRelief fxRelief( vec2 uv )
{
	FxRelief r;
	vec2 e = fieldTexel * 2.0;
	r.F = field( uv );
	vec4 Fx1 = field( uv + vec2( e.x, 0.0 ) );
	vec4 Fx0 = field( uv - vec2( e.x, 0.0 ) );
	vec4 Fy1 = field( uv + vec2( 0.0, e.y ) );
	vec4 Fy0 = field( uv - vec2( 0.0, e.y ) );
	r.gB = vec2( Fx1.b * 0.65 + Fx1.g * 0.35 - Fx0.b * 0.65 - Fx0.g * 0.35,
	             Fy1.b * 0.65 + Fy1.g * 0.35 - Fy0.b * 0.65 - Fy0.g * 0.35 );
	r.gL = vec2( Fx1.a - Fx0.a, Fy1.a - Fy0.a ) * step( 0.2, r.F.r );
	r.gM = vec2( Fx1.r - Fx0.r, Fy1.r - Fy0.r );
	return r;
}

// Gentle volume light on a straight colour. Normalised so that a flat field
// (no subject, or the whole frame keyed) gives back exactly the input colour.
vec3 vol3D( vec3 col, vec2 uv, float amt )
{
	if ( amt <= 0.001 ) return col;
	FxRelief rel = fxRelief( uv );
	vec4 F = rel.F;
	vec3 N = normalize( vec3( -( rel.gB * 7.0 + rel.gM * 1.2 + rel.gL * 1.8 ), 1.0 ) );

	vec3 Ld = normalize( vec3( -0.45, 0.55, 0.7 ) );
	vec3 H = normalize( Ld + vec3( 0.0, 0.0, 1.0 ) );
	float flatD = 0.3 + Ld.z;
	float flatS = pow( H.z, 40.0 );

	float dif = ( 0.3 + clamp( dot( N, Ld ), 0.0, 1.0 ) ) / flatD;
	float rim = pow( 1.0 - clamp( N.z, 0.0, 1.0 ), 1.6 );
	float spc = max( pow( clamp( dot( N, H ), 0.0, 1.0 ), 40.0 ) - flatS, 0.0 );
	float ao = mix( 1.0, smoothstep( 0.0, 0.6, F.b ) * 0.45 + 0.55, step( 0.02, 1.0 - F.b ) );

	vec3 lit = col * dif * ao + ( col * 0.6 + 0.4 ) * rim * 0.7 + spc * 0.55;
	return mix( col, lit, amt * smoothstep( 0.02, 0.25, F.r + F.g * 0.5 ) );
}

// The lit colour can exceed 1 (rim and highlight add light), so it is kept
// to 0..1 before it is premultiplied: rgb never exceeds alpha.
vec4 vol3DPM( vec4 pm, vec2 uv, float amt )
{
	vec3 c = pm.a > 1e-4 ? pm.rgb / pm.a : vec3( 0.0 );
	return vec4( clamp( vol3D( c, uv, amt ), 0.0, 1.0 ) * pm.a, pm.a );
}

// A glossy tube along the line where the wide blur equals a set level.
// c0 shadow colour, c1 lit colour, hi highlight colour.
vec4 rimTube3( vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy )
{
	if ( width <= 0.001 ) return vec4( 0.0 );
	float hw = 0.05 + 0.14 * width;
	float cb = 0.5 + inset * 0.2;
	vec2 pp = uv * vec2( ASPECT(), 1.0 );
	float nz = ( fbm2( pp * 7.0 + vec2( 0.0, time * 0.1 ) ) - 0.5 ) * lumpy * 1.2;
	float b = field( uv ).b;
	float w = 1.0 - abs( b - cb ) / hw + nz;
	if ( w <= 0.0 ) return vec4( 0.0 );

	vec2 e = fieldTexel * 1.5;
	float wx = abs( field( uv + vec2( e.x, 0.0 ) ).b - cb ) - abs( field( uv - vec2( e.x, 0.0 ) ).b - cb );
	float wy = abs( field( uv + vec2( 0.0, e.y ) ).b - cb ) - abs( field( uv - vec2( 0.0, e.y ) ).b - cb );
	float prof = sqrt( clamp( w, 0.0, 1.0 ) );
	vec3 N = normalize( vec3( vec2( wx, wy ) / hw * 5.0 / max( prof, 0.2 ) + vec2( nz ) * 0.6, 1.0 ) );

	vec3 Ld = normalize( vec3( -0.4, 0.6, 0.7 ) );
	float df = max( dot( N, Ld ), 0.0 );
	float sp = pow( max( dot( reflect( -Ld, N ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 20.0 + 60.0 * gloss );
	float fr = ( 1.0 - N.z ) * ( 1.0 - N.z );
	vec3 col = mix( c0, c1, df ) * ( 0.45 + 0.7 * df ) + hi * sp * ( 0.4 + gloss ) + c1 * fr * 0.35;

	// The highlight alone reaches 1.3: keep the colour to 0..1 before it is
	// premultiplied by the coverage.
	float al = smoothstep( 0.0, 0.15, w );
	return vec4( clamp( col, 0.0, 1.0 ) * al, al );
}

// Where the drop shadow reads the field's height, back from the pixel (uv);
// the tile test bounds the shadow from the same two reads.
const vec2 kShadowFar = vec2( 0.02, -0.032 );
const vec2 kShadowNear = vec2( 0.004, -0.006 );

// Studio 3D: three coloured lights (a warm key that swings against the body's
// motion, a cool fill, a rim from behind), tone mapping, a glossy tube along
// the silhouette and a drop shadow under the subject.
vec4 make3DPM( vec4 fx, vec2 uv, float relief, float edge, float shadow )
{
	FxRelief rel = fxRelief( uv );
	vec4 F = rel.F;
	vec3 N = normalize( vec3( -( rel.gB * 7.5 + rel.gL * 2.2 ) * relief, 1.0 ) );

	vec3 c = clamp( fx.a > 1e-4 ? fx.rgb / fx.a : vec3( 0.0 ), 0.0, 1.0 );
	float cm = max( c.r, max( c.g, c.b ) );
	vec3 hueC = cm > 1e-3 ? c / cm : vec3( 1.0 );

	vec2 bv = bodyVel( uv ) * 1.6;
	vec3 Lk = normalize( vec3( -0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62 ) );
	vec3 Lr = normalize( vec3( 0.75, 0.25, -0.35 ) );
	vec3 Lf = normalize( vec3( 0.5, -0.3, 0.8 ) );
	const vec3 V = vec3( 0.0, 0.0, 1.0 );

	float dk = max( dot( N, Lk ), 0.0 );
	float df = max( dot( N, Lf ), 0.0 );
	float wrapR = clamp( ( dot( N, Lr ) + 0.55 ) / 1.55, 0.0, 1.0 );
	float fres = pow( 1.0 - max( N.z, 0.0 ), 2.5 );
	vec3 Hk = normalize( Lk + V );
	float hk = max( dot( N, Hk ), 0.0 );
	float coat = pow( hk, 110.0 );
	float broad = pow( hk, 14.0 );
	float ao = mix( 0.55, 1.0, smoothstep( 0.45, 0.92, F.b ) );

	vec3 lit = c * ( vec3( 1.0, 0.96, 0.9 ) * dk + vec3( 0.75, 0.85, 1.0 ) * df * 0.28 + 0.4 ) * ao
	         + vec3( 1.0, 0.97, 0.92 ) * ( coat * 0.95 + broad * 0.18 )
	         + mix( vec3( 0.65, 0.8, 1.0 ), hueC, 0.65 ) * fres * wrapR * 0.9;
	lit = 1.0 - exp( -lit * 1.7 );
	lit = mix( vec3( luma( lit ) ), lit, 1.18 );
	// The saturation push can leave 0..1; kept in range before premultiplying.
	lit = clamp( lit, 0.0, 1.0 );
	vec4 r = vec4( mix( c, lit, clamp( relief * 1.1, 0.0, 1.0 ) ) * fx.a, fx.a );

	vec2 g = fieldGrad( uv, 2 );
	vec2 inw = length( g ) > 1e-3 ? normalize( g ) * 0.015 : vec2( 0.0 );
	vec4 s4 = srcPM( uv + inw );
	vec3 tint = fx.a > 0.25 ? c : ( s4.a > 1e-3 ? s4.rgb / s4.a : vec3( 0.6 ) );
	vec4 tube = rimTube3( uv, edge, tint * 0.3, tint * 1.15 + 0.05, vec3( 1.0 ), 0.9, 0.35, 0.55 );
	vec4 res = over( tube, r );

	float sh = smoothstep( 0.05, 0.55, field( uv - kShadowFar ).b ) * 0.55
	         + smoothstep( 0.3, 0.6, field( uv - kShadowNear ).b ) * 0.35;
	// The guard also catches an effect colour or a body velocity that is not
	// finite, or an alpha outside 0..1.
	return safePM( over( res, vec4( 0.0, 0.0, 0.0, clamp( sh * shadow, 0.0, 0.9 ) * ( 1.0 - res.a ) ) ) );
}
