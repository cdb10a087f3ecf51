#pragma once
// Draws a premultiplied texture into a rectangle of the window, over a
// checkerboard (where the picture is transparent, one sees it) or a colour.

#include <array>
#include <memory>

namespace qspreview {

struct Background {
  bool checker = true;
  std::array<float, 3> colour{0.0f, 0.0f, 0.0f};
};

// A window rectangle in framebuffer pixels, from the bottom left.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Compositor {
 public:
  static std::unique_ptr<Compositor> Create();
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // uvScale: the part of the texture the picture fills (a host's input
  // texture may be larger than its picture).
  void Draw(unsigned texture, std::array<float, 2> uvScale, const Rect& where, const Background& background);

 private:
  Compositor() = default;
  unsigned program_ = 0, vertexArray_ = 0;
  int uvScaleAt_ = -1, checkerAt_ = -1, colourAt_ = -1;
};

// The largest rectangle of the picture's aspect inside `area`, centred.
Rect Fit(int pictureWidth, int pictureHeight, const Rect& area);

}  // namespace qspreview
