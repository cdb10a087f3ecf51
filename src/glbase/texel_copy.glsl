#version 410 core
// A target drawn elsewhere, texel for texel: no filtering, so the copy
// holds exactly what drawing here would have written.
out vec4 fragColor;

uniform sampler2D copySource;
uniform vec2 copyOrigin;  // window position of the source's first texel

void main() {
  fragColor = texelFetch(copySource, ivec2(gl_FragCoord.xy - copyOrigin), 0);
}
