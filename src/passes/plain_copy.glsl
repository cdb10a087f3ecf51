#version 410 core
// One bilinear draw of a whole texture over the viewport.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;

void main()
{
	fragColor = texture( src, uv );
}
