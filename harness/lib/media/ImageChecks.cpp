/*
 * Measures pictures and compares them, giving either a readable report or a number. The two report
 * functions scan the whole picture, count the bad pixels and quote the first few through Summary.
 * Coverage and Mean first pass their region through Clip, then average over what is left. The
 * comparisons walk two byte buffers in step, so they check for equal sizes before reading.
 */
#include "media/ImageChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harness {

namespace {

constexpr int kReportedPixels = 5;

// A region without width or height selects the whole picture, while one lying wholly outside comes
// back empty, so callers must test the result before dividing. In a 100-pixel-wide picture, x =
// -10 with width 30 becomes x = 0 with width 20.
Rect Clip(const Image& image, Rect r) {
  if (r.width <= 0 || r.height <= 0) return {0, 0, image.width, image.height};
  const int x0 = std::clamp(r.x, 0, image.width), y0 = std::clamp(r.y, 0, image.height);
  const int x1 = std::clamp(r.x + r.width, 0, image.width), y1 = std::clamp(r.y + r.height, 0, image.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string Summary(int bad, int total, const std::string& examples) {
  if (!bad) return {};
  char head[96];
  std::snprintf(head, sizeof head, "%d of %d pixels invalid;", bad, total);
  return head + examples;
}

}  // namespace

std::string PremultipliedProblems(const Image& image, int tol) {
  int bad = 0;
  std::string examples;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      if (p[0] <= p[3] + tol && p[1] <= p[3] + tol && p[2] <= p[3] + tol) continue;
      // The count goes on after the quoted examples run out, so the total stays right while the
      // text stays short.
      if (bad++ < kReportedPixels) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " (%d,%d)=[%d %d %d %d]", x, y, p[0], p[1], p[2], p[3]);
        examples += buf;
      }
    }
  }
  return Summary(bad, image.width * image.height, examples);
}

std::string PremultipliedProblems(const FloatImage& image, float tol) {
  int bad = 0;
  std::string examples;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const float* p = image.At(x, y);
      bool ok = true;
      // Alpha is held to the range as well. The colour test against alpha then runs only for
      // pixels that passed here.
      for (int c = 0; c < 4; ++c) ok = ok && std::isfinite(p[c]) && p[c] >= -tol && p[c] <= 1.0f + tol;
      for (int c = 0; c < 3 && ok; ++c) ok = p[c] <= p[3] + tol;
      if (ok) continue;
      if (bad++ < kReportedPixels) {
        char buf[128];
        std::snprintf(buf, sizeof buf, " (%d,%d)=[%g %g %g %g]", x, y, p[0], p[1], p[2], p[3]);
        examples += buf;
      }
    }
  }
  return Summary(bad, image.width * image.height, examples);
}

double Coverage(const Image& image, double alphaAbove, Rect region) {
  const Rect r = Clip(image, region);
  if (r.width <= 0 || r.height <= 0) return 0.0;
  // The comparison is strict: at a threshold of 0.5, alpha 128 counts (0.502) and 127 does not
  // (0.498).
  int covered = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) covered += image.At(x, y)[3] / 255.0 > alphaAbove;
  return static_cast<double>(covered) / (r.width * r.height);
}

Rgba Mean(const Image& image, Rect region) {
  const Rect r = Clip(image, region);
  Rgba m;
  if (r.width <= 0 || r.height <= 0) return m;
  double sum[4] = {0, 0, 0, 0};
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      for (int c = 0; c < 4; ++c) sum[c] += image.At(x, y)[c];
  // Folding 255 into the pixel count lets one division both average and scale to 0..1.
  const double n = 255.0 * r.width * r.height;
  return {sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n};
}

double MeanAlphaWhere(const Image& image, const Image& mask, bool opaque) {
  if (image.width != mask.width || image.height != mask.height) return 0.0;
  const std::uint8_t wanted = opaque ? 255 : 0;
  double sum = 0.0;
  int n = 0;
  // Visits alpha bytes only. Mask pixels with partial alpha, such as soft edges, belong to neither
  // group and are skipped.
  for (std::size_t i = 3; i < mask.rgba.size(); i += 4) {
    if (mask.rgba[i] != wanted) continue;
    sum += image.rgba[i];
    ++n;
  }
  return n ? sum / (255.0 * n) : 0.0;
}

double MaxDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  int worst = 0;
  // Bytes are promoted to int before subtracting, so 10 - 20 is -10 and does not wrap.
  for (std::size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
  return worst / 255.0;
}

double MeanDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  // Two empty pictures count as equal; dividing by their size would give 0/0.
  if (a.rgba.empty()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
  return sum / (255.0 * a.rgba.size());
}

// Pictures of different sizes count as wholly different, by the larger pixel count. Otherwise a
// pixel counts once however many channels differ; with a tolerance of 2, a difference of 3 counts
// and 2 does not.
int CountDifferentPixels(const Image& a, const Image& b, int tol) {
  if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, b.width * b.height);
  int n = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    bool differs = false;
    for (int c = 0; c < 4; ++c) differs = differs || std::abs(a.rgba[i + c] - b.rgba[i + c]) > tol;
    n += differs;
  }
  return n;
}

}  // namespace harness
