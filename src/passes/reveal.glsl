#version 410 core
// Motion reveal: where about half of a 3x3 neighbourhood changed beyond the
// threshold, with a trail that spreads a little and fades. Every read lands
// on a texel centre of a target of this pass's size (the stabilised and the
// reveal pairs are), so a filtered read of these 8-bit targets is the one
// texel there; built with TEXEL_FETCHES, the reads fetch it, for less, and a
// much shorter program to translate when the reveal is switched on.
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

// The texel `offset` texels from this one, clamped to the edge as the
// filtered read is.
vec4 readAt( sampler2D t, ivec2 offset )
{
#ifdef TEXEL_FETCHES
	ivec2 last = textureSize( t, 0 ) - 1;
	return texelFetch( t, clamp( ivec2( gl_FragCoord.xy ) + offset, ivec2( 0 ), last ), 0 );
#else
	return texture( t, uv + vec2( offset ) * texel );
#endif
}

float changed( ivec2 offset )
{
	vec4 c = readAt( curTex, offset );
	vec4 q = readAt( prevTex, offset );
	float d = max( abs( dot( c.rgb, kLuma ) - dot( q.rgb, kLuma ) ), abs( c.a - q.a ) * 0.8 );
	return step( thr, d );
}

void main()
{
	float n = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			n += changed( ivec2( i, j ) );
	float raw = smoothstep( 2.5, 5.0, n ) * warm;

	float hb = 0.5 * readAt( histTex, ivec2( 0 ) ).r
	         + 0.125 * ( readAt( histTex, ivec2( 2, 0 ) ).r
	                   + readAt( histTex, ivec2( -2, 0 ) ).r
	                   + readAt( histTex, ivec2( 0, 2 ) ).r
	                   + readAt( histTex, ivec2( 0, -2 ) ).r );
	float h = max( raw, hb * decay );
	fragColor = vec4( h, raw, 0.0, 1.0 );
}
