#define FX_PRE 1
// ---------------------------------------------------------------- QorFX pre pass
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
