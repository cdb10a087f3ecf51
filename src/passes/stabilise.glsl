#version 410 core
// Keeps a keyed edge from shimmering: only alpha is smoothed over time; the
// colour is this frame's, re-premultiplied with the smoothed alpha. Built a
// second time with SAME_SIZE for a pair of the input's size: the filtered
// reads at texel centres then read one texel each, which fetches read for
// less.
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform sampler2D prevTex;
// Of this target: positions span its whole whatever part of it is drawn,
// and fragment centres land on texel centres.
uniform vec2 texel;
uniform float amin;
uniform float warm;

void main()
{
#ifdef SAME_SIZE
	ivec2 at = ivec2( gl_FragCoord.xy );
	vec4 c = texelFetch( inputTexture, at, 0 );
	vec4 p = texelFetch( prevTex, at, 0 );
#else
	vec2 uv = gl_FragCoord.xy * texel;
	vec4 c = texture( inputTexture, uv );
	vec4 p = texture( prevTex, uv );
#endif
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float as = warm > 0.5 ? mix( p.a, c.a, k ) : c.a;

	vec3 straight = vec3( 0.0 );
	if( c.a > 0.02 )
		straight = c.rgb / c.a;
	else if( p.a > 1e-3 )
		straight = p.rgb / p.a;
	// 8-bit storage can leave rgb a step above alpha; the clamp keeps the
	// output validly premultiplied.
	straight = clamp( straight, 0.0, 1.0 );
	as = clamp( as, 0.0, 1.0 );
	fragColor = vec4( straight * as, as );
}
