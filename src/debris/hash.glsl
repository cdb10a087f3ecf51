// The pieces' hash: the update draws births and turbulence from it, the
// reach pass flicker and brightness. It comes in front of both texts.
float h21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
