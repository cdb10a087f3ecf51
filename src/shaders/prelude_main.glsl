
// ---------------------------------------------------------------- QorFX main program
vec2 fxUV;                    // where the effect samples: i_uv displaced by inertia
vec2 fxUV0;                   // the undisplaced position, for screen-fixed overlays
uniform sampler2D revealField;  // motion reveal, r, laid out like the input texture
uniform sampler2D inertiaField; // once-per-frame low-passed inertia displacement, rg
uniform float fxInertiaPre;     // 1 when inertiaField holds this frame's low-pass
