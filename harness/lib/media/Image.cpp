/*
 * Converts, resizes, fits and composites 8-bit RGBA pictures on the CPU. The operations leave
 * their sources alone and return a new picture, except Paste, which writes into its destination.
 * Fitted is built from the others: it crops with Paste and then calls Resized, or resizes first
 * and pastes the result onto a transparent frame. Computed channels pass through ToByte, so
 * rounding and clamping are the same throughout.
 */
#include "media/Image.h"

#include <algorithm>
#include <cmath>

namespace harness {

namespace {

// Rounds before clamping, so 99.6 becomes 100 and a sum slightly above 255 stays 255 instead of
// wrapping to a small byte.
std::uint8_t ToByte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

Rgba Image::Pixel(int x, int y) const {
  const std::uint8_t* p = At(x, y);
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

// Rounding loses detail at low alpha, so a round trip is not exact: 200 at alpha 128 is stored as
// 100, and Straightened brings back 199.
Image Premultiplied(const Image& straight) {
  Image out = straight;
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    const double a = out.rgba[i + 3] / 255.0;
    for (int c = 0; c < 3; ++c) out.rgba[i + c] = ToByte(out.rgba[i + c] * a);
  }
  return out;
}

Image Straightened(const Image& premultiplied) {
  Image out = premultiplied;
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    const int a = out.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      out.rgba[i + c] = a == 0 ? 0 : ToByte(std::min(255.0, out.rgba[i + c] * 255.0 / a));
  }
  return out;
}

Image Resized(const Image& src, int width, int height) {
  Image out(width, height);
  if (src.Empty() || width <= 0 || height <= 0) return out;
  const double sx = static_cast<double>(src.width) / width;
  const double sy = static_cast<double>(src.height) / height;
  // Each destination pixel averages a footprint of taps spaced about one
  // source pixel apart, each tap bilinear: good for both directions.
  const int tapsX = std::max(1, static_cast<int>(std::ceil(sx)));
  const int tapsY = std::max(1, static_cast<int>(std::ceil(sy)));
  auto sample = [&](double fx, double fy, int c) {
    // Taps beyond the border repeat the edge pixel, which also keeps x0 and y0 inside the source.
    fx = std::clamp(fx, 0.0, src.width - 1.0);
    fy = std::clamp(fy, 0.0, src.height - 1.0);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    const double tx = fx - x0, ty = fy - y0;
    const double top = src.At(x0, y0)[c] * (1 - tx) + src.At(x1, y0)[c] * tx;
    const double bottom = src.At(x0, y1)[c] * (1 - tx) + src.At(x1, y1)[c] * tx;
    return top * (1 - ty) + bottom * ty;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int j = 0; j < tapsY; ++j) {
          for (int i = 0; i < tapsX; ++i) {
            // Pixel centres lie at half positions, so the final 0.5 turns an edge-based coordinate
            // into a pixel index. Without it the picture would shift by half a pixel.
            const double fx = (x + (i + 0.5) / tapsX) * sx - 0.5;
            const double fy = (y + (j + 0.5) / tapsY) * sy - 0.5;
            sum += sample(fx, fy, c);
          }
        }
        out.At(x, y)[c] = ToByte(sum / (tapsX * tapsY));
      }
    }
  }
  return out;
}

// For a 200x100 source in a 100x100 frame, kCrop takes scale 1 and keeps the middle 100 columns,
// while kBars takes scale 0.5 and puts a 100x50 picture at row 25.
Image Fitted(const Image& src, int width, int height, Fit fit) {
  if (src.Empty() || width <= 0 || height <= 0) return Image(width, height);
  const double sx = static_cast<double>(width) / src.width, sy = static_cast<double>(height) / src.height;
  if (fit == Fit::kCrop) {
    // The centred part of the source with the frame's shape.
    const double scale = std::max(sx, sy);
    // The lower bound of 1 keeps very long, thin shapes from rounding to an empty part.
    const int cw = std::clamp(static_cast<int>(std::lround(width / scale)), 1, src.width);
    const int ch = std::clamp(static_cast<int>(std::lround(height / scale)), 1, src.height);
    Image part(cw, ch);
    // The negative offset moves the centre of the source over the part, and Paste's clipping does
    // the cropping.
    Paste(part, src, -(src.width - cw) / 2, -(src.height - ch) / 2);
    return Resized(part, width, height);
  }
  const double scale = std::min(sx, sy);
  const int fw = std::clamp(static_cast<int>(std::lround(src.width * scale)), 1, width);
  const int fh = std::clamp(static_cast<int>(std::lround(src.height * scale)), 1, height);
  Image out(width, height);  // transparent
  Paste(out, Resized(src, fw, fh), (width - fw) / 2, (height - fh) / 2);
  return out;
}

Image Over(const Image& fg, const Image& bg) {
  Image out = bg;
  const int w = std::min(fg.width, bg.width), h = std::min(fg.height, bg.height);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* f = fg.At(x, y);
      std::uint8_t* o = out.At(x, y);
      // Foreground colour already carries its alpha, so only the background is weighted: 100 at
      // alpha 128 over 200 gives about 200. Where the foreground is smaller, the background stays
      // as it was.
      const double inv = 1.0 - f[3] / 255.0;
      for (int c = 0; c < 3; ++c) o[c] = ToByte(f[c] + o[c] * inv);
      o[3] = 255;
    }
  }
  return out;
}

Image Checkerboard(int width, int height, int cell, std::array<std::uint8_t, 3> light,
                   std::array<std::uint8_t, 3> dark) {
  Image out(width, height);
  // A cell of 0 would divide by zero below.
  cell = std::max(1, cell);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& c = ((x / cell + y / cell) % 2) ? dark : light;
      std::uint8_t* o = out.At(x, y);
      o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = 255;
    }
  }
  return out;
}

Image SolidOpaque(int width, int height, std::array<std::uint8_t, 3> rgb) {
  return Checkerboard(width, height, 1, rgb, rgb);
}

// Replaces all four bytes, alpha included, without blending. Clipping is tested per pixel, so the
// origin may be negative.
void Paste(Image& dst, const Image& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y) {
    const int dy = y0 + y;
    if (dy < 0 || dy >= dst.height) continue;
    for (int x = 0; x < src.width; ++x) {
      const int dx = x0 + x;
      if (dx < 0 || dx >= dst.width) continue;
      std::copy_n(src.At(x, y), 4, dst.At(dx, dy));
    }
  }
}

}  // namespace harness
