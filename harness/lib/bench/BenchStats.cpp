/*
 * Reduces lists of frame times to summary figures, and reads the plug-in's printed stage times
 * back into PassTimes records. A stage line goes through ParsePassTimesLine and a detail line
 * through ParsePassDetailLine, both using one strict grammar; AddPassDetail then joins the detail
 * to its window. ChooseWindows picks the windows to report, and MeanPassTimes averages those. The
 * functions keep no state between calls, and window arithmetic rests on kPassWindow throughout.
 */
#include "bench/BenchStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace harness {
namespace bench {

namespace {

// Needs a non-empty list in ascending order: with no samples, size() - 1 would wrap around. For
// four samples and q = 0.95 the position is 2.85, so the result lies 85% of the way from sorted[2]
// to sorted[3].
double Quantile(const std::vector<double>& sorted, double q) {
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(pos));
  // Keeps the upper neighbour inside the list when the position falls on the last sample, as it
  // does with a single sample.
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

// A stage label: a lower-case letter, then lower-case letters, digits or '_'.
bool Label(const char*& p, std::string* label) {
  const char* start = p;
  // On refusal p has not moved; on success it is left on the first character after the label.
  if (!(*p >= 'a' && *p <= 'z')) return false;
  while ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_') ++p;
  label->assign(start, p);
  return true;
}

bool Number(const char*& p, double* value) {
  while (*p == ' ') ++p;
  // strtod would also take "nan", "inf" and hex; the plug-in prints %.3f.
  if (!(*p >= '0' && *p <= '9')) return false;
  char* end = nullptr;
  *value = std::strtod(p, &end);
  if (end == p || !std::isfinite(*value)) return false;
  p = end;
  // The number must end at a blank or the end of the line, so "1.2ms" is refused instead of being
  // read as 1.2.
  return *p == ' ' || *p == '\0' || *p == '\r' || *p == '\n';
}

}  // namespace

// Non-finite samples are dropped before the sort, because NaN has no place in the order std::sort
// relies on. The count is therefore that of the samples kept, which can be below the input's.
FrameStats Summarise(const std::vector<double>& samplesMs) {
  std::vector<double> s;
  s.reserve(samplesMs.size());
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

// Pairs by index up to the end of the shorter list; a frame with a non-finite time on either side
// is left out whole, so the other pairs stay aligned.
PairedDifference Paired(const std::vector<double>& aMs, const std::vector<double>& bMs) {
  std::vector<double> d;
  for (std::size_t i = 0; i < std::min(aMs.size(), bMs.size()); ++i)
    if (std::isfinite(aMs[i]) && std::isfinite(bMs[i])) d.push_back(aMs[i] - bMs[i]);
  PairedDifference out;
  out.count = static_cast<int>(d.size());
  if (d.empty()) return out;
  double sum = 0;
  for (double v : d) sum += v;
  out.mean = sum / out.count;
  if (out.count < 2) return out;
  double squares = 0;
  for (double v : d) squares += (v - out.mean) * (v - out.mean);
  // Divides by n - 1 for the sample variance and by n for the variance of the mean. Differences of
  // 1 and 3 have mean 2 and squares 2, so the error is sqrt(2 / 1 / 2) = 1.
  out.standardError = std::sqrt(squares / (out.count - 1) / out.count);
  return out;
}

namespace {
// "<heading> <label> <ms> <label> <ms> ...", at least one label, none twice.
std::optional<PassTimes> ParseTimesLine(const std::string& line, const char* heading) {
  const char* p = line.c_str();
  const std::size_t n = std::strlen(heading);
  if (std::strncmp(p, heading, n) != 0) return std::nullopt;
  p += n;
  PassTimes t;
  // Looks ahead with its own pointer and leaves p alone, so the loop can still check that a blank
  // comes before the next label.
  auto atEnd = [&p] {
    const char* q = p;
    while (*q == ' ' || *q == '\r' || *q == '\n') ++q;
    return *q == '\0';
  };
  while (!atEnd()) {
    if (*p != ' ') return std::nullopt;  // a label must follow a blank
    while (*p == ' ') ++p;
    std::string label;
    double ms = 0;
    if (!Label(p, &label) || *p != ' ' || !Number(p, &ms)) return std::nullopt;
    if (std::find(t.labels.begin(), t.labels.end(), label) != t.labels.end()) return std::nullopt;
    t.labels.push_back(std::move(label));
    t.ms.push_back(ms);
  }
  if (t.labels.empty()) return std::nullopt;
  return t;
}
}  // namespace

std::optional<PassTimes> ParsePassTimesLine(const std::string& line) {
  return ParseTimesLine(line, "passes ms:");
}

std::optional<PassTimes> ParsePassDetailLine(const std::string& line) {
  return ParseTimesLine(line, "pass detail ms:");
}

// All labels are compared before anything is appended, which is what leaves the window unchanged
// on false. The parts must go at the end, since StageSum finds them by position.
bool AddPassDetail(PassTimes* window, const PassTimes& detail) {
  for (const std::string& label : detail.labels)
    if (std::find(window->labels.begin(), window->labels.end(), label) != window->labels.end()) return false;
  window->labels.insert(window->labels.end(), detail.labels.begin(), detail.labels.end());
  window->ms.insert(window->ms.end(), detail.ms.begin(), detail.ms.end());
  window->parts += detail.labels.size();
  return true;
}

double StageSum(const PassTimes& window) {
  double sum = 0;
  // The min keeps the unsigned subtraction from wrapping if parts exceeds the number of times.
  // Five times with two parts sum the first three.
  const std::size_t stages = window.ms.size() - std::min(window.parts, window.ms.size());
  for (std::size_t k = 0; k < stages; ++k) sum += window.ms[k];
  return sum;
}

WindowChoice ChooseWindows(int windows, int warmupFrames) {
  WindowChoice c;
  if (windows <= 0) return c;
  const int warm = std::max(0, warmupFrames);
  // Rounds up, so a partly warmed window counts as touched. A warm-up of 2 gives (2 + 29) / 30 =
  // 1: of three windows the last two are used, while a single window is used as it is and marked
  // as including the warm-up.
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
  PassTimes mean;
  int used = 0;
  for (int w = choice.first; w < choice.first + choice.count && w < static_cast<int>(windows.size()); ++w) {
    const PassTimes& window = windows[static_cast<std::size_t>(w)];
    // The first chosen window fixes the labels and the number of parts; later windows that differ
    // are skipped and do not count in the divisor.
    if (used == 0) {
      mean.labels = window.labels;
      mean.parts = window.parts;
      mean.ms.assign(window.labels.size(), 0.0);
    } else if (window.labels != mean.labels || window.parts != mean.parts) {
      continue;
    }
    for (std::size_t k = 0; k < mean.ms.size(); ++k) mean.ms[k] += window.ms[k];
    ++used;
  }
  for (double& v : mean.ms) v /= used > 0 ? used : 1;
  return mean;
}

// A warm-up of 2 with 40 frames makes 42, rounded up to 60, so 58 frames are measured. A frame
// count below 1 is taken as 1.
int FramesFillingWindows(int warmupFrames, int frames) {
  const int warm = std::max(0, warmupFrames);
  const int total = warm + std::max(1, frames);
  const int filled = (total + kPassWindow - 1) / kPassWindow * kPassWindow;
  return filled - warm;
}

}  // namespace bench
}  // namespace harness
