#version 410 core
// The physics' signal: the mask field's soft mask (g) and luma (a), texel
// for texel, alone in a two-channel target. Physics reads nothing else of
// the field, and its flow reads it 125 times a texel, so half the bytes a
// read is what pays; a swizzle on the target shows them in g and a again.
out vec2 signal;

uniform sampler2D src;

void main()
{
	signal = texelFetch( src, ivec2( gl_FragCoord.xy ), 0 ).ga;
}
