#version 410 core
// Once-per-frame low-pass of the spring displacement: nine taps on a
// golden-angle spiral, a disc of radius 0.04 of the picture height.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D physTex;
uniform float aspYX;

void main()
{
	vec2 sum = vec2( 0.0 );
	float wsum = 0.0;
	for( int k = 0; k < 9; ++k )
	{
		float angle = 2.39996 * float( k );
		float rr = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
		vec2 o = vec2( cos( angle ) * rr * aspYX, sin( angle ) * rr );
		float w = k == 0 ? 2.0 : 1.0;
		sum += w * texture( physTex, clamp( uv + o, 0.0, 1.0 ) ).ba;
		wsum += w;
	}
	fragColor = vec4( sum / wsum, 0.0, 1.0 );
}
