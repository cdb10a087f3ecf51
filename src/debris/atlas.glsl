#version 410 core
// Keeps the debris atlas: 12 x 8 tiles of 32 x 32 texels, one per piece.
// A piece born this frame gets the picture around its birth point; every
// other tile is carried over from the previous copy unchanged.

in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;      // this frame's effect output, premultiplied
uniform sampler2D prevAtlas;  // the atlas as it was
uniform sampler2D s0Tex;      // new state: pos.xy = birth point when spawned
uniform sampler2D s2Tex;      // new state: size, sd, spawned, lifeS
uniform float aspect;

const vec2 kTiles = vec2(12.0, 8.0);

void main() {
  vec2 t = floor(uv * kTiles);
  int i = clamp(int(t.y * kTiles.x + t.x), 0, 95);
  vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
  if (s2.b < 0.5) {
    fragColor = texture(prevAtlas, uv);
    return;
  }
  vec2 loc = fract(uv * kTiles) * 2.0 - 1.0;
  vec2 c = texelFetch(s0Tex, ivec2(i, 0), 0).xy;
  fragColor = texture(fxTex, c + loc * s2.r * vec2(1.0 / aspect, 1.0));
}
