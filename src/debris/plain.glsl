#version 410 core
// The tiles no piece and no shadow reaches: the effect's picture as the
// piece draw would write it with nothing over or under it.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;  // effect output at render size, premultiplied

void main() {
  vec4 f = texture(fxTex, uv);
  float a = clamp(f.a, 0.0, 1.0);
  fragColor = vec4(clamp(f.rgb, vec3(0.0), vec3(a)), a);
}
