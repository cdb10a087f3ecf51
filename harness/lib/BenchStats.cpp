/*
 * Does the benchmark's arithmetic on plain values. Frame times go through Summarise. Timing lines
 * go through ParsePassTimesLine one at a time, ChooseWindows then decides which of the resulting
 * windows count, and MeanPassTimes averages those. FramesFillingWindows works from the same
 * kPassWindow as ChooseWindows, so the two must keep agreeing on where windows begin.
 * ParseSizeList and SizeText convert sizes from and to text.
 */
#include "BenchStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace harness {
namespace bench {

namespace {

// Needs a sorted, non-empty list, as size() - 1 would wrap round on an empty one. With four
// samples and q = 0.95, pos is 2.85, so the result lies 85% of the way from the third sample to
// the fourth.
double Quantile(const std::vector<double>& sorted, double q) {
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(pos));
  // Keeps hi in the list when pos falls on the last sample, as it does with a single one.
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

// Skips blanks, then takes the exact word; advances past it.
bool Expect(const char*& p, const char* word) {
  while (*p == ' ') ++p;
  const std::size_t n = std::strlen(word);
  if (std::strncmp(p, word, n) != 0) return false;
  p += n;
  return true;
}

bool Number(const char*& p, double* value) {
  while (*p == ' ') ++p;
  // strtod would also take "nan", "inf" and hex; the plug-in prints %.3f.
  if (!(*p >= '0' && *p <= '9')) return false;
  char* end = nullptr;
  *value = std::strtod(p, &end);
  // A number too large for a double comes back as infinity and is refused here.
  if (end == p || !std::isfinite(*value)) return false;
  p = end;
  // The number must end at a blank, a line end or the end of the text, so "0.123ms" fails.
  return *p == ' ' || *p == '\0' || *p == '\r' || *p == '\n';
}

}  // namespace

FrameStats Summarise(const std::vector<double>& samplesMs) {
  std::vector<double> s;
  s.reserve(samplesMs.size());
  // NaN has to go before the sort, which needs a consistent ordering.
  for (double v : samplesMs)
    if (std::isfinite(v)) s.push_back(v);
  FrameStats out;
  if (s.empty()) return out;
  std::sort(s.begin(), s.end());
  out.count = static_cast<int>(s.size());
  double sum = 0;
  for (double v : s) sum += v;
  out.mean = sum / static_cast<double>(s.size());
  out.median = Quantile(s, 0.5);
  out.p95 = Quantile(s, 0.95);
  out.min = s.front();
  out.max = s.back();
  return out;
}

std::optional<PassTimes> ParsePassTimesLine(const std::string& line) {
  const char* p = line.c_str();
  if (std::strncmp(p, "passes ms:", 10) != 0) return std::nullopt;
  p += 10;
  PassTimes t{};
  for (int k = 0; k < kPassStages; ++k) {
    if (*p != ' ') return std::nullopt;  // a label must follow a blank
    // Expect matches only a prefix, so the blank after it is what stops a longer word that begins
    // with the label.
    if (!Expect(p, kPassStageLabels[k]) || *p != ' ') return std::nullopt;
    if (!Number(p, &t[k])) return std::nullopt;
  }
  while (*p == ' ' || *p == '\r' || *p == '\n') ++p;
  if (*p != '\0') return std::nullopt;
  return t;
}

WindowChoice ChooseWindows(int windows, int warmupFrames) {
  WindowChoice c;
  if (windows <= 0) return c;
  const int warm = std::max(0, warmupFrames);
  // Rounds up, because a window partly in the warm-up is not clear of it. A warm-up of 31 touches
  // two windows: of three printed, only the last is used, and of two, both are used and flagged.
  const int clear = (warm + kPassWindow - 1) / kPassWindow;  // windows touched by warm-up
  if (clear < windows) {
    c.first = clear;
    c.count = windows - clear;
    c.includesWarmup = false;
  } else {
    c.first = 0;
    c.count = windows;
    c.includesWarmup = warm > 0;
  }
  return c;
}

PassTimes MeanPassTimes(const std::vector<PassTimes>& windows, const WindowChoice& choice) {
  PassTimes mean{};
  int used = 0;
  // Stops at the end of the list even if the choice reaches further, and the mean divides by the
  // windows really added.
  for (int w = choice.first; w < choice.first + choice.count && w < static_cast<int>(windows.size()); ++w) {
    for (int k = 0; k < kPassStages; ++k) mean[k] += windows[static_cast<std::size_t>(w)][k];
    ++used;
  }
  if (used > 0)
    for (double& v : mean) v /= used;
  return mean;
}

int FramesFillingWindows(int warmupFrames, int frames) {
  const int warm = std::max(0, warmupFrames);
  const int total = warm + std::max(1, frames);
  // After a warm-up of 2, 28 frames stay 28 (30 in total), while 29 become 58 (31 rounded up to
  // 60).
  const int filled = (total + kPassWindow - 1) / kPassWindow * kPassWindow;
  return filled - warm;
}

bool ParseSizeList(const std::string& text, std::vector<Size>* sizes, std::string* whyNot) {
  sizes->clear();
  std::size_t start = 0;
  // The <= lets an empty text or a trailing comma yield one last empty item, which is refused as a
  // bad size.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    const std::size_t x = item.find_first_of("xX");
    Size s;
    bool ok = x != std::string::npos && x > 0 && x + 1 < item.size() &&
              item.find_first_not_of("0123456789xX") == std::string::npos &&
              item.find_first_of("xX", x + 1) == std::string::npos &&
              x <= 5 && item.size() - x - 1 <= 5;  // no overflow below
    if (ok) {
      s.width = std::atoi(item.substr(0, x).c_str());
      s.height = std::atoi(item.substr(x + 1).c_str());
      ok = s.width >= 16 && s.height >= 16 && s.width <= 16384 && s.height <= 16384;
    }
    if (!ok) {
      if (whyNot) *whyNot = "bad size \"" + item + "\" (expected WxH, each side 16 to 16384)";
      sizes->clear();
      return false;
    }
    sizes->push_back(s);
    start = comma + 1;
  }
  return true;
}

std::string SizeText(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

}  // namespace bench
}  // namespace harness
