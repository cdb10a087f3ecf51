#pragma once
// CPU pictures. Rows run top to bottom, as in image files; GL uploads and
// readbacks flip for us, so pixel (x, 0) is the top row of what one sees.
// Pictures exchanged with a plug-in are premultiplied RGBA; files hold
// straight colour, and the conversions below go between the two.

#include <array>
#include <cstdint>
#include <vector>

namespace harness {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  // As GL sees it: y counted from the bottom row.
  const std::uint8_t* AtGl(int x, int yFromBottom) const { return At(x, height - 1 - yFromBottom); }
  // 0..1 floats of one pixel.
  Rgba Pixel(int x, int y) const;
};

struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;

  FloatImage() = default;
  FloatImage(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
  float* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* AtGl(int x, int yFromBottom) const { return At(x, height - 1 - yFromBottom); }
};

// Straight <-> premultiplied, rounded to the nearest byte. Straightening a
// pixel with alpha 0 gives transparent black.
Image Premultiplied(const Image& straight);
Image Straightened(const Image& premultiplied);

// Bilinear resampling of a premultiplied picture (box-averaged when shrinking
// by more than 2x, so thumbnails do not alias).
Image Resized(const Image& premultiplied, int width, int height);

// How a picture of another shape goes into a frame: whole and centred, with
// transparent bars (which the effect treats as background), or filling the
// frame, centred and cropped. Neither distorts it.
enum class Fit { kBars, kCrop };
Image Fitted(const Image& premultiplied, int width, int height, Fit fit);

// The premultiplied picture laid over an opaque background of the same size.
Image Over(const Image& premultiplied, const Image& opaqueBackground);
// An opaque checkerboard (cells in pixels), the usual way to show transparency.
Image Checkerboard(int width, int height, int cell, std::array<std::uint8_t, 3> light,
                   std::array<std::uint8_t, 3> dark);
Image SolidOpaque(int width, int height, std::array<std::uint8_t, 3> rgb);
// Copies src into dst with its top-left corner at (x, y), clipped.
void Paste(Image& dst, const Image& src, int x, int y);

}  // namespace harness
