#version 410 core
// One texel per square tile of tilePixels output pixels: the pieces that
// can change any pixel of the tile. A piece is listed when it is alive and
// its reach meets the tile grown by one pixel, or when the tile lies in the
// floor-shadow band and the piece's shadow can be non-zero there. The draw
// visits only listed pieces and still tests each pixel itself, so a margin
// here costs time, never pixels.
//
// The set is four words of 24 pieces (word w, bit b is piece 24 w + b): a
// 32-bit float holds a 24-bit integer exactly.

out vec4 fragColor;

uniform sampler2D geoTex;  // per-piece reach, see reach.glsl
uniform sampler2D s0Tex;   // pos.xy, vel.xy
uniform sampler2D s1Tex;   // life, grav, angle, spin
uniform vec2 viewSize;     // the output in pixels
uniform int tilePixels;
uniform float aspect;
uniform float lastDt;
uniform float mExpand;
uniform int cloudReach;    // 1: the pieces are clouds, whose reach is bound below

const int kPieces = 96;
// The floor shadow's band: the bottom 8 % of the output.
const float kBandTop = 0.08;
// exp(-x) lies below the smallest single-precision value beyond this, so
// the shadow factor is exactly zero.
const float kShadowCut = 104.0;

// The draw's reach allows for the largest a piece gets over its life; a
// cloud is that large only when old. Where its coverage can still pass the
// draw's 0.001 cut, at its size now: the three lobes (0.32 each at most,
// centres 0.45 and 0.4 from its own) and the blob it melts into (0.35 of
// 0.85) fall below 0.001 together beyond 1.97 of its size (1.6e-4 at 2.2),
// measured across the shutter squeeze, which shortens distances along the
// travel by 1 + blurLen at most. Growth only divides the coverage, and
// depth, life and blur only scale it down.
const float kCloudReach = 2.2;

float CloudReach(float sz0, float life, float spd) {
  float endB = 1.0 - smoothstep(0.0, 0.5, life);
  float sz = max(sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB), 1e-6);
  float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
  return kCloudReach * sz * (1.0 + blurLen);
}

void main() {
  float tile = float(tilePixels);
  vec2 t0 = floor(gl_FragCoord.xy) * tile;
  vec2 t1 = min(t0 + tile, viewSize);
  // uv of the first and last pixel centres of the tile, one pixel wider.
  vec2 lo = (t0 - 0.5) / viewSize;
  vec2 hi = (t1 + 0.5) / viewSize;
  vec2 pLo = vec2(lo.x * aspect, lo.y);
  vec2 pHi = vec2(hi.x * aspect, hi.y);
  bool inBand = lo.y < kBandTop;
  float bandHi = min(hi.y, kBandTop);

  uint words[4] = uint[4](0u, 0u, 0u, 0u);
  for (int i = 0; i < kPieces; ++i) {
    ivec2 tc = ivec2(i, 0);
    vec4 g0 = texelFetch(geoTex, tc, 0);
    vec2 cp = g0.xy;
    float ext = g0.z;
    float sz0 = g0.w;
    float life = texelFetch(s1Tex, tc, 0).x;

    // The draw skips a piece when its distance exceeds ext or life <= 0;
    // the same comparisons keep it here. A NaN reach lists the piece.
    float reach = ext;
#ifndef FX_LOOSE_BINS
    if (cloudReach == 1) reach = min(ext, CloudReach(sz0, life, texelFetch(geoTex, ivec2(i, 1), 0).z));
#endif
    vec2 d = cp - clamp(cp, pLo, pHi);
    bool reaches = !(dot(d, d) > reach * reach) && !(life <= 0.0);

    bool shadows = false;
    float hgt = texelFetch(s0Tex, tc, 0).y - 0.03;
    if (inBand && hgt < 0.2 && life >= 0.001) {
      float dx = cp.x - clamp(cp.x, pLo.x, pHi.x);
      float dy = (clamp(0.03, lo.y, bandHi) - 0.03) * 5.0;
      shadows = (dx * dx + dy * dy) / max(2.0 * sz0 * sz0, 1e-6) < kShadowCut;
    }

    if (reaches || shadows) words[i / 24] |= 1u << uint(i % 24);
  }
  fragColor = vec4(words[0], words[1], words[2], words[3]);
}
