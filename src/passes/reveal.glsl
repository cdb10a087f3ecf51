#version 410 core
// Motion reveal: where about half of a 3x3 neighbourhood changed beyond the
// threshold, with a trail that spreads a little and fades.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;

const vec3 kLuma = vec3( 0.299, 0.587, 0.114 );

float changed( vec2 p )
{
	vec4 c = texture( curTex, p );
	vec4 q = texture( prevTex, p );
	float d = max( abs( dot( c.rgb, kLuma ) - dot( q.rgb, kLuma ) ), abs( c.a - q.a ) * 0.8 );
	return step( thr, d );
}

void main()
{
	float n = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			n += changed( uv + vec2( float( i ), float( j ) ) * texel );
	float raw = smoothstep( 2.5, 5.0, n ) * warm;

	float hb = 0.5 * texture( histTex, uv ).r
	         + 0.125 * ( texture( histTex, uv + vec2( 2.0 * texel.x, 0.0 ) ).r
	                   + texture( histTex, uv - vec2( 2.0 * texel.x, 0.0 ) ).r
	                   + texture( histTex, uv + vec2( 0.0, 2.0 * texel.y ) ).r
	                   + texture( histTex, uv - vec2( 0.0, 2.0 * texel.y ) ).r );
	float h = max( raw, hb * decay );
	fragColor = vec4( h, raw, 0.0, 1.0 );
}
