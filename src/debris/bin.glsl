#version 410 core
// One texel per square tile of tilePixels output pixels: the pieces that
// can change any pixel of the tile. A piece is listed when it is alive and
// its reach meets the tile grown by one pixel (for a cloud, when its lobes
// can also pass the cut there), or when the tile lies in the floor-shadow
// band and the piece's shadow can be non-zero there. The draw
// visits only listed pieces and still tests each pixel itself, so a margin
// here costs time, never pixels.
//
// Where no piece reaches a tile but shadows do, an 8-bit output at the
// picture's own size shows the picture's texels, exact 8-bit values, under
// the darkest shadow alone. A shadow below a quarter of an 8-bit step there
// cannot move any of them, so only the shadows that can pass it are listed:
// the others, left out, change no written value (the darkest of the listed
// ones is the darkest of all wherever it can show).
//
// Binning every tile against all the pieces would cost most tiles 96 tests
// for a few pieces, so it runs twice: once per region of kRegionTiles x
// kRegionTiles tiles (FX_REGION_PASS) against all the pieces, then per tile
// (FX_REGION_CANDIDATES) against the pieces its region listed. A region's
// box holds each of its tiles' boxes and every test of a piece passes at
// least as often for a larger box, so whatever a tile lists (what reaches
// it and its shadows, or where nothing reaches, the shadows that can show)
// its region lists too: each tile lists what testing all the pieces would.

out vec4 fragColor;

uniform sampler2D reachTex;  // every piece's values for this frame, see reach.glsl
// kPieces, the rows of reachTex (kCentreRow ...) and the piece sets
// (piece_sets.glsl) come in front of this text.
#ifdef FX_REGION_CANDIDATES
uniform sampler2D regionTex;  // a set per region of kRegionTiles x kRegionTiles tiles
#endif
uniform vec2 viewSize;     // the output in pixels
uniform int tilePixels;
uniform float aspect;
// Beyond this exponent of its falloff (the distance term plus 12 times the
// height, which its strength 0.5 exp(-12 height) carries) a shadow alone
// cannot show; a huge value where any non-zero shadow shows (a float
// output, or one the picture is scaled to).
uniform float shadowShowsWithin;

// The floor shadow's band: the bottom 8 % of the output.
const float kBandTop = 0.08;
// exp(-x) lies below the smallest single-precision value beyond this, so
// the shadow factor is exactly zero.
const float kShadowCut = 104.0;

// The squared distance from c to the nearest point of the box.
float NearestSquared(vec2 c, vec2 pLo, vec2 pHi) {
  vec2 d = c - clamp(c, pLo, pHi);
  return dot(d, d);
}

bool Meets(vec2 centre, float radius, vec2 pLo, vec2 pHi) {
  return !(NearestSquared(centre, pLo, pHi) > radius * radius);
}

// Whether the segment from a to b crosses the box.
bool SegmentCrosses(vec2 a, vec2 b, vec2 lo, vec2 hi) {
  vec2 d = b - a;
  float t0 = 0.0, t1 = 1.0;
  for (int k = 0; k < 2; ++k) {
    if (abs(d[k]) < 1e-12) {
      if (a[k] < lo[k] || a[k] > hi[k]) return false;
    } else {
      float ta = (lo[k] - a[k]) / d[k], tb = (hi[k] - a[k]) / d[k];
      t0 = max(t0, min(ta, tb));
      t1 = min(t1, max(ta, tb));
    }
  }
  return t0 <= t1;
}

// Whether corner c of the box lies within the radius of the segment.
bool CornerWithin(vec2 c, vec2 a, vec2 d, float radius) {
  float t = clamp(dot(c - a, d) / max(dot(d, d), 1e-30), 0.0, 1.0);
  vec2 e = c - (a + t * d);
  return !(dot(e, e) > radius * radius);
}

// Whether the capsule of the radius around the segment from a to b meets
// the box. Apart, a segment and a box are closest at an end of the segment
// or at a corner of the box.
bool CapsuleMeets(vec2 a, vec2 b, float radius, vec2 pLo, vec2 pHi) {
  vec2 d = b - a;
  return SegmentCrosses(a, b, pLo, pHi) || Meets(a, radius, pLo, pHi) ||
         Meets(b, radius, pLo, pHi) || CornerWithin(pLo, a, d, radius) ||
         CornerWithin(pHi, a, d, radius) || CornerWithin(vec2(pLo.x, pHi.y), a, d, radius) ||
         CornerWithin(vec2(pHi.x, pLo.y), a, d, radius);
}

// Whether a cloud's coverage can pass the cut in the box: each lobe and the
// blob at their largest over it, at the box's nearest points to them (see
// CloudLobes in reach.glsl). NaN lists the piece.
bool CloudMayShow(vec4 lobes, vec4 lobesMore, float endB, float fade, vec2 pLo, vec2 pHi) {
  float g2 = lobesMore.z * lobesMore.z;
  float bound = CloudCoverageAtMost(g2 * NearestSquared(lobes.xy, pLo, pHi),
                                    g2 * NearestSquared(lobes.zw, pLo, pHi),
                                    g2 * NearestSquared(lobesMore.xy, pLo, pHi), lobesMore.w,
                                    endB, fade);
  return !(bound < kCut);
}

void main() {
  float tile = float(tilePixels);
  vec2 t0 = floor(gl_FragCoord.xy) * tile;
  vec2 t1 = min(t0 + tile, viewSize);
  // uv of the first and last pixel centres of the tile, one pixel wider; a
  // region two pixels more, far beyond any rounding in which a compiler
  // may set this program apart from the tiles'.
#ifdef FX_REGION_PASS
  const float kEdge = 2.5;
#else
  const float kEdge = 0.5;
#endif
  vec2 lo = (t0 - kEdge) / viewSize;
  vec2 hi = (t1 + kEdge) / viewSize;
  vec2 pLo = vec2(lo.x * aspect, lo.y);
  vec2 pHi = vec2(hi.x * aspect, hi.y);
  bool inBand = lo.y < kBandTop;
  float bandHi = min(hi.y, kBandTop);

  uvec4 words = uvec4(0u);    // what reaches, any shadow
  uvec4 showing = uvec4(0u);  // the shadows that can show
  bool anyReaches = false;
#ifdef FX_REGION_CANDIDATES
  uvec4 candidates = uvec4(texelFetch(regionTex, ivec2(gl_FragCoord.xy) / kRegionTiles, 0));
  for (int i = takeFirst(candidates); i >= 0; i = takeFirst(candidates)) {
#else
  for (int i = 0; i < kPieces; ++i) {
#endif
    vec4 g0 = texelFetch(reachTex, ivec2(i, kCentreRow), 0);
    vec2 cp = g0.xy;
    float ext = g0.z;
    float shadowFalloff = g0.w;
    // The coverage scale and the floor shadow's strength.
    vec4 look = texelFetch(reachTex, ivec2(i, kLookRow), 0);

    // The draw skips a piece when its distance exceeds ext, and draws
    // nothing of it where its coverage scale is 0 (dead pieces, life <= 0).
    // A NaN reach or scale lists the piece.
    bool reaches = Meets(cp, ext, pLo, pHi) && !(look.y <= 0.0);
#ifndef FX_LOOSE_BINS
    // Where its coverage can reach this frame, when its shape has a bound.
    vec4 now = texelFetch(reachTex, ivec2(i, kNowRow), 0);
    if (now.z > 0.0 || now.w > 0.0) {
      bool within = Meets(now.xy, now.z, pLo, pHi);
      if (now.w > 0.0) {
        vec4 segment = texelFetch(reachTex, ivec2(i, kSegmentRow), 0);
        within = within || CapsuleMeets(segment.xy, segment.zw, now.w, pLo, pHi);
      }
      reaches = reaches && within;
    }
#ifndef FX_CLOUD_DISCS
    vec4 lobesMore = texelFetch(reachTex, ivec2(i, kLobesMoreRow), 0);
    if (lobesMore.z > 0.0) {
      vec4 lobes = texelFetch(reachTex, ivec2(i, kLobesRow), 0);
      reaches = reaches && CloudMayShow(lobes, lobesMore, look.x, look.y, pLo, pHi);
    }
#endif
#endif

    bool shadows = false;
    bool shadowShows = false;
    if (inBand && look.w > 0.0) {
      float dx = cp.x - clamp(cp.x, pLo.x, pHi.x);
      float dy = (clamp(0.03, lo.y, bandHi) - 0.03) * 5.0;
      float falloff = (dx * dx + dy * dy) * shadowFalloff;
      shadows = falloff < kShadowCut;
      shadowShows = shadows && falloff - log(2.0 * look.w) < shadowShowsWithin;
    }

    if (reaches || shadows) addPiece(words, i);
    if (shadowShows) addPiece(showing, i);
    anyReaches = anyReaches || reaches;
  }
  if (!anyReaches) words = showing;
  fragColor = vec4(words);
}
