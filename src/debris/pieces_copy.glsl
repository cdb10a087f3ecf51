#version 410 core
// The tiles with pieces: what the piece draw wrote into the stage's own
// target, texel for texel.
out vec4 fragColor;

uniform sampler2D piecesTex;  // the output's size
uniform vec2 tileOrigin;      // window position of the viewport's first pixel

void main() {
  fragColor = texelFetch(piecesTex, ivec2(gl_FragCoord.xy - tileOrigin), 0);
}
