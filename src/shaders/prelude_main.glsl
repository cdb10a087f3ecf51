
// ---------------------------------------------------------------- QorFX main program
// The globals start at zero: drivers warn about a global an effect function
// reads that nothing has initialised, though the wrapper main sets both
// before it calls the effect.
vec2 fxUV = vec2( 0.0 );         // where the effect samples: i_uv displaced by inertia
vec2 fxUV0 = vec2( 0.0 );        // the undisplaced position, for screen-fixed overlays
uniform sampler2D revealField;   // motion reveal, r, laid out like the input texture
uniform sampler2D inertiaField;  // once-per-frame low-passed inertia displacement, rg
// 1 when inertiaField holds this frame's low-pass; a program variant may
// have it as a constant instead.
#ifndef fxInertiaPre
uniform float fxInertiaPre;
#endif
// 1 where the inertia step can move nothing; only a variant has it so.
#ifndef fxStill
uniform float fxStill;
#endif
