#version 410 core
// Separable Gaussian of the coverage: the horizontal pass blurs r into a soft
// (g) and a wide (b) channel, the vertical pass blurs g and b in place.
// Built a second time with BLUR_QUIET for the texels whose taps all read 0
// in the channels the pass blurs, where both blurs are 0.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;

void main()
{
	vec4 c = texture( src, uv );
#ifdef BLUR_QUIET
	fragColor = vec4( c.r, 0.0, 0.0, c.a );
#else
	bool hor = passIndex < 0.5;

	float smallSum = 0.0;
	float smallW = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 s = texture( src, uv + dir * float( i ) );
		smallSum += w * ( hor ? s.r : s.g );
		smallW += w;
	}

	float largeSum = 0.0;
	float largeW = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		vec4 s = texture( src, uv + dir * float( i ) * 3.0 );
		largeSum += w * ( hor ? s.r : s.b );
		largeW += w;
	}

	fragColor = vec4( c.r, smallSum / smallW, largeSum / largeW, c.a );
#endif
}
