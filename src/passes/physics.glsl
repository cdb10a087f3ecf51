#version 410 core
// Body physics at field resolution: optical flow of the soft mask plus luma
// (regularised Lucas-Kanade) and a damped spring driven by the body's
// acceleration. One draw writes both stages: the spring state and the
// physics field. Built a second time with FLOW_QUIET for the texels where
// the flow tile test found the flow's weight 0.
in vec2 uv;
layout( location = 0 ) out vec4 springOut;
layout( location = 1 ) out vec4 physOut;

uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;

float sig( vec2 p )
{
	vec4 f = texture( fieldTex, p );
	return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
	vec2 e = fieldTexel;
	vec4 F = texture( fieldTex, uv );
	vec4 Pp = texture( physTex, uv );
	vec4 Vp = texture( physVTex, uv );

#ifndef FLOW_QUIET
	float Sxx = 0.0, Sxy = 0.0, Syy = 0.0, Sxt = 0.0, Syt = 0.0;
	for( int j = -2; j <= 2; ++j )
	{
		for( int i = -2; i <= 2; ++i )
		{
			vec2 q = uv + vec2( float( i ), float( j ) ) * e * 1.5;
			vec2 g = vec2( ( sig( q + vec2( e.x, 0.0 ) ) - sig( q - vec2( e.x, 0.0 ) ) ) / ( 2.0 * e.x ),
			               ( sig( q + vec2( 0.0, e.y ) ) - sig( q - vec2( 0.0, e.y ) ) ) / ( 2.0 * e.y ) );
			vec4 vq = texture( physVTex, q );
			float t = ( sig( q ) - ( 0.75 * vq.b + 0.25 * vq.a ) ) / dt;
			float w = exp( -float( i * i + j * j ) * 0.25 );
			Sxx += g.x * g.x * w;
			Sxy += g.x * g.y * w;
			Syy += g.y * g.y * w;
			Sxt += g.x * t * w;
			Syt += g.y * t * w;
		}
	}

	float tr = Sxx + Syy;
	float lam = tr * 0.02 + 0.001;
	float det = ( Sxx + lam ) * ( Syy + lam ) - Sxy * Sxy;
	vec2 vn = -vec2( ( Syy + lam ) * Sxt - Sxy * Syt, ( Sxx + lam ) * Syt - Sxy * Sxt ) / max( det, 1e-6 );
	vn = clamp( vn, -4.0, 4.0 );
	vn *= smoothstep( 0.03, 0.09, length( vn ) );
	float w = smoothstep( 20.0, 200.0, tr ) * warm;
#else
	// The field is flat enough around here that the trace stays at or below
	// 20, where the flow's weight is exactly 0 and the flow itself unused.
	vec2 vn = vec2( 0.0 );
	float w = 0.0;
#endif

	vec2 nbr = vec2( 0.0 );
	float nw = 0.0;
	for( int n = 0; n < 8; ++n )
	{
		float angle = 6.2831853 * float( n ) / 8.0;
		vec2 q = uv + vec2( cos( angle ), sin( angle ) ) * e * 2.5;
		float wm = 0.3 + texture( fieldTex, q ).g;
		nbr += wm * texture( physTex, q ).rg;
		nw += wm;
	}
	nbr /= nw;

	float inside = smoothstep( 0.3, 0.7, F.g );
	float keep = exp( -dt * mix( 4.0, 1.5, inside ) );
	vec2 vel = mix( mix( nbr, Pp.rg, 0.35 ) * keep, vn, w * 0.6 ) * warm;
	vec2 acc = clamp( ( vel - Pp.rg ) / dt, -6.0, 6.0 );

	// Stiffness 101 (about 1.6 Hz), damping ratio 0.35: a visible overshoot.
	const float stiffness = 101.0;
	const float damping = 2.0 * 0.35 * sqrt( 101.0 );
	vec2 sv = Vp.rg + ( -stiffness * Pp.ba - damping * Vp.rg - acc * 3.0 * inertia ) * dt;
	vec2 D = clamp( Pp.ba + sv * dt, -0.08, 0.08 );

	springOut = vec4( sv * warm, F.g, F.a );
	physOut = vec4( vel, D * warm );
}
