// Where the reach target's rows (reach.glsl) depend on the material. A
// material that neither flutters nor snaps to a grid measures every piece
// from its own centre: the flutter's offset, kPlaceRow's x, is always 0
// there. That x then carries the shape's kMoreRow x instead, and the draw
// reads one row fewer per piece at every pixel. A macro: the programs
// declare the material's values after this text, as uniforms or constants.
#define PLACE_CARRIES_MORE (mFlutA == 0.0 && !(mQuant > 0.5))

// The draw keeps a piece at a pixel only where its coverage passes 0.001;
// the bounds of where it can (reach.glsl, bin.glsl) leave a tenth of that
// for rounding.
const float kCut = 0.0009;
