// What the reach, bin and draw texts share about a piece's rows and its
// coverage.
//
// Where the reach target's rows (reach.glsl) depend on the material. A
// material that neither flutters nor snaps to a grid measures every piece
// from its own centre: the flutter's offset, kPlaceRow's x, is always 0
// there. That x then carries the shape's kMoreRow x instead, and the draw
// reads one row fewer per piece at every pixel. A macro: the programs
// declare the material's values after this text, as uniforms or constants.
#define PLACE_CARRIES_MORE (mFlutA == 0.0 && !(mQuant > 0.5))

// kLookRow: the blob share endB, the coverage scale, the colour scale, and
// the floor shadow's strength; whether the piece passes in front of the
// picture rides in the colour scale's sign, so the row stays one texel.
vec4 LookRow(float endB, float coverage, float colour, bool inFront, float shadow) {
  return vec4(endB, coverage, inFront ? -colour : colour, shadow);
}
float BlobShare(vec4 look) { return look.x; }
float CoverageScale(vec4 look) { return look.y; }
float ColourScale(vec4 look) { return abs(look.z); }
bool InFront(vec4 look) { return look.z < 0.0; }
float ShadowStrength(vec4 look) { return look.w; }

// The draw keeps a piece at a pixel only where its coverage passes 0.001;
// the bounds of where it can (reach.glsl, bin.glsl) leave a tenth of that
// for rounding.
const float kCut = 0.0009;

// The most a cloud's coverage can be where its own centre and its two
// offset lobes' centres lie at least these squared distances away, in
// sizes now: the draw's three lobes times `scale` (0.32 / growth^2) and,
// while it fades, 0.35 of the blob it melts into (about its centre), times
// its fade. The reach pass bounds a cloud by a disc with it, the bins by
// its lobes.
float CloudCoverageAtMost(float centre, float lobe1, float lobe2, float scale, float endB,
                          float fade) {
  float lobes = exp(-2.2 * centre) + 0.7 * exp(-3.0 * lobe1) + 0.6 * exp(-3.5 * lobe2);
  float blob = 0.85 * exp(-1.6 * centre);
  return (lobes * scale + 0.35 * endB * blob) * (1.0 - 0.85 * endB) * fade;
}
