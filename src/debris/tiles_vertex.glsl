#version 410 core
// One quad per tile of the output, made from gl_VertexID alone. A draw
// covers either the tiles whose piece set is empty or the others, as
// piecesWanted asks; the rest collapse outside clip space and draw nothing.
uniform sampler2D binTex;  // per-tile piece sets, see bin.glsl
uniform int tilePixels;
uniform vec2 viewSize;     // the output in pixels
uniform int piecesWanted;  // 1: tiles with pieces; 0: empty tiles

out vec2 uv;

const ivec2 kCorners[6] =
    ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));

void main() {
  int columns = textureSize(binTex, 0).x;
  int tile = gl_VertexID / 6;
  ivec2 t = ivec2(tile % columns, tile / columns);
  bool pieces = texelFetch(binTex, t, 0) != vec4(0.0);
  uv = vec2((t + kCorners[gl_VertexID % 6]) * tilePixels) / viewSize;
  gl_Position = pieces == (piecesWanted != 0) ? vec4(uv * 2.0 - 1.0, 0.0, 1.0)
                                              : vec4(2.0, 2.0, 0.0, 1.0);
}
