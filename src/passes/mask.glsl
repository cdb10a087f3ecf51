#version 410 core
// Subject coverage and luma at field resolution: four sub-samples per texel
// of the visible picture.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;

const vec3 kLuma = vec3( 0.299, 0.587, 0.114 );

void addTap( vec2 p, int mode, inout float m, inout float l )
{
	vec4 c = texture( inputTexture, clamp( p, 0.0, 1.0 ) * maxUV );
	vec3 straight = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
	float y = dot( straight, kLuma );
	float v = c.a;
	if( mode == 1 )
		v = smoothstep( lumaKey - 0.04, lumaKey + 0.04, y ) * step( 1e-4, c.a );
	else if( mode == 2 )
		v = 1.0;
	m += v;
	l += y * c.a;
}

void main()
{
	// The clamp keeps the float-to-int conversion defined for any host value.
	int mode = int( clamp( maskMode, 0.0, 3.0 ) + 0.5 );
	vec2 o = fieldTexel * 0.25;
	float m = 0.0;
	float l = 0.0;
	addTap( uv + vec2( -o.x, -o.y ), mode, m, l );
	addTap( uv + vec2( o.x, -o.y ), mode, m, l );
	addTap( uv + vec2( -o.x, o.y ), mode, m, l );
	addTap( uv + vec2( o.x, o.y ), mode, m, l );
	fragColor = vec4( m * 0.25, 0.0, 0.0, l * 0.25 );
}
