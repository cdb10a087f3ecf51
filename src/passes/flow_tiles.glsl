#version 410 core
// The physics pass's flow tile test: one texel per tile of the field, red 1
// where the optical flow's weight can be above 0 at a texel of the tile.
// The weight is smoothstep(20, 200, trace): 0 while the trace of the flow's
// structure tensor, a weighted sum of squared signal gradients, is at most
// 20. Each gradient is the difference of two filtered reads of the signal,
// each between the least and the largest signal of the texels it touches,
// so where those span a range R, |g.x| <= R / (2 e.x), |g.y| <= R / (2 e.y)
// and the trace is at most the weights' sum times R^2 (1/(2 e.x)^2 +
// 1/(2 e.y)^2). A NaN or infinite signal makes its tiles busy.
out vec4 fragColor;

uniform sampler2D fieldTex;
uniform vec2 fieldTexel;
uniform int tilePixels;

// The sum of the flow's 5 x 5 weights exp(-(i^2 + j^2) / 4): 3.2934^2.
const float kWeightSum = 10.85;
// Half the trace at which the weight leaves 0: room for the reads' rounding.
const float kQuietTrace = 10.0;

float sig( vec4 f ) { return 0.75 * f.g + 0.25 * f.a; }

void main()
{
	ivec2 size = textureSize( fieldTex, 0 );
	// A texel's reads land up to 4 steps of fieldTexel from its centre (taps
	// 1.5 steps apart out to 2, then the central difference), and a
	// filtered read touches the texel beyond.
	ivec2 reach = ivec2( ceil( 4.0 * fieldTexel * vec2( size ) ) ) + 1;
	ivec2 tile = ivec2( gl_FragCoord.xy );
	ivec2 lo = max( tile * tilePixels - reach, ivec2( 0 ) );
	ivec2 hi = min( ( tile + 1 ) * tilePixels - 1 + reach, size - 1 );

	float least = sig( texelFetch( fieldTex, lo, 0 ) );
	float most = least;
	bool finite = true;
	for( int y = lo.y; y <= hi.y; ++y )
	{
		for( int x = lo.x; x <= hi.x; ++x )
		{
			float s = sig( texelFetch( fieldTex, ivec2( x, y ), 0 ) );
			finite = finite && !isnan( s ) && !isinf( s );
			least = min( least, s );
			most = max( most, s );
		}
	}
	vec2 steps = 0.5 / fieldTexel;
	float range = most - least;
	bool quiet = finite && kWeightSum * range * range * dot( steps, steps ) <= kQuietTrace;
	fragColor = vec4( quiet ? 0.0 : 1.0, 0.0, 0.0, 1.0 );
}
