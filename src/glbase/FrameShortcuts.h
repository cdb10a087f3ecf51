#pragma once
// Whether frames take their shortcuts: passes split by tile tests, main
// program variants with uniforms folded in, debris pieces gathered through
// tile bins, a padded input stabilised only where it is read, fetches where a
// filtered read lands on a texel centre, the physics' reads of the field from
// a copy of the two channels it reads. Each shortcut claims to give the
// pixels the frame written out in full gives.
//
// The reference build (cmake -DQS_REFERENCE_FRAME=ON) takes none of them, so
// that tests can hold the two builds' frames to each other byte for byte; it
// shares every formula, and the GLSL is one source with the shortcuts
// switched off by defines. It is for tests and comparison: hosts get the
// normal build.
#ifdef QS_REFERENCE_FRAME
inline constexpr bool kFrameShortcuts = false;
#else
inline constexpr bool kFrameShortcuts = true;
#endif
