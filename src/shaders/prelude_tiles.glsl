#define FX_TILES 1
// ---------------------------------------------------------------- QorFX tile test
// Declared for sources shared with the main program; never assigned here.
vec2 fxUV = vec2( 0.0 );
vec2 fxUV0 = vec2( 0.0 );
uniform sampler2D revealField;
