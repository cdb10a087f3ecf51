#version 410 core
// Shared by every framework pass: the screen quad's clip-space position and
// its texture coordinate, handed on as the field position uv (0..1).
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;

out vec2 uv;

void main()
{
	gl_Position = vPosition;
	uv = vUV;
}
