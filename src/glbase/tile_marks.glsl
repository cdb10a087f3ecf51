#version 410 core
// Tiles marked in a stencil with colour writes off: nothing to compute.
out vec4 fragColor;

void main() {
  fragColor = vec4(0.0);
}
