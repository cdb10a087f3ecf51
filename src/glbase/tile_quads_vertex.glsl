#version 410 core
// One quad per tile of the viewport, made from gl_VertexID alone. A draw
// covers either the tiles whose flag texel is set or the others, as
// flaggedWanted asks; the rest collapse outside clip space and draw nothing.
uniform sampler2D tileFlags;  // one texel per tile
uniform vec4 flagChannels;    // set where one of these channels is not zero
uniform int tilePixels;
uniform vec2 viewSize;        // the viewport in pixels
uniform int flaggedWanted;    // 1: the flagged tiles; 0: the others

out vec2 uv;

const ivec2 kCorners[6] =
    ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));

void main() {
  int columns = textureSize(tileFlags, 0).x;
  int tile = gl_VertexID / 6;
  ivec2 t = ivec2(tile % columns, tile / columns);
  bool flagged = any(notEqual(texelFetch(tileFlags, t, 0) * flagChannels, vec4(0.0)));
  uv = vec2((t + kCorners[gl_VertexID % 6]) * tilePixels) / viewSize;
  gl_Position = flagged == (flaggedWanted != 0) ? vec4(uv * 2.0 - 1.0, 0.0, 1.0)
                                                : vec4(2.0, 2.0, 0.0, 1.0);
}
