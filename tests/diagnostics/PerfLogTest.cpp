// The performance log: switching by marker file and environment, where lines
// go, what a line says and how windows restart.

#include <cstdio>
#include <regex>

#include "DiagnosticsFixture.h"
#include "diagnostics/DiagnosticsInternal.h"

namespace diagtest {
namespace {

constexpr const char* kStampPattern = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";

// The part of a line after its time stamp.
std::string AfterStamp(const std::string& line) {
  EXPECT_TRUE(std::regex_match(line.substr(0, 19), std::regex(kStampPattern))) << line;
  return line.size() > 19 ? line.substr(19) : std::string();
}

std::vector<std::string> LogLines(const fs::path& folder) {
  return Lines(ReadFile(folder / "perf.log"));
}

TEST_F(DiagnosticsTest, MarkerFileSwitchesLoggingOnAndOffAtTheNextCheck) {
  UseFolders({"a", "b", "c"});
  diagnostics::PerfLog log;

  Frame(log, 100.0, 100.01);
  EXPECT_FALSE(log.Active());
  Touch(root_ / "a" / "perf_on");
  Frame(log, 102.9, 102.91);
  EXPECT_FALSE(log.Active()) << "the switch is re-examined only every 3 seconds";
  Frame(log, 103.0, 103.01);
  EXPECT_TRUE(log.Active());

  // The first window after switching on writes one line into the marker's folder.
  Frames(log, 103.02, 300);
  EXPECT_EQ(LogLines(root_ / "a").size(), 1u);

  fs::remove(root_ / "a" / "perf_on");
  Frame(log, 108.5, 108.51);
  EXPECT_TRUE(log.Active()) << "still before the next check";
  Frame(log, 109.1, 109.11);
  EXPECT_FALSE(log.Active());
  Frames(log, 109.2, 400);  // well past the end of the window that was running
  EXPECT_EQ(LogLines(root_ / "a").size(), 1u) << "switched off means no more lines";

  // Switching on again starts a fresh window: 150 frames over 5 s, nothing older.
  Touch(root_ / "a" / "perf_on");
  Frames(log, 118.2, 150, 30.0);
  EXPECT_TRUE(log.Active());
  const std::vector<std::string> lines = LogLines(root_ / "a");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("   30.0 fps  "), std::string::npos) << lines[1];

  log.Release();
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

TEST_F(DiagnosticsTest, LinesGoToTheMarkersFolderOrTheFirstCandidate) {
  struct Case {
    const char* what;
    bool fxPerf;
    std::vector<std::string> markers;
    const char* expected;  // candidate that gets the line; empty: none
  };
  const Case cases[] = {
      {"FX_PERF alone writes to the first candidate", true, {}, "a"},
      {"a marker in the third candidate wins over FX_PERF", true, {"c"}, "c"},
      {"the first marked candidate in order wins", false, {"b", "c"}, "b"},
      {"neither switch: no line anywhere", false, {}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = "case" + std::to_string(n++);
    UseFolders({dir + "/a", dir + "/b", dir + "/c"});
    diagnostics::testing::ResetProcessState();
    SetEnv("FX_PERF", c.fxPerf ? "0" : nullptr);  // presence counts, not the value
    for (const std::string& m : c.markers) Touch(root_ / dir / m / "perf_on");

    diagnostics::PerfLog log;
    Frames(log, 100.0, 300);
    for (const char* candidate : {"a", "b", "c"}) {
      const bool wanted = std::string(candidate) == c.expected;
      EXPECT_EQ(LogLines(root_ / dir / candidate).size(), wanted ? 1u : 0u) << candidate;
    }
    log.Release();
  }
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

TEST_F(DiagnosticsTest, MissingFolderLosesTheLineSilentlyAndRestartsTheWindow) {
  UseFolders({"missing", "other"});
  fs::remove(root_ / "missing");
  SetEnv("FX_PERF", "1");
  diagnostics::PerfLog log;

  Frames(log, 100.0, 300);  // the line falls due and is lost
  EXPECT_TRUE(log.Active());
  EXPECT_FALSE(fs::exists(root_ / "missing")) << "the folder is never created";
  EXPECT_FALSE(fs::exists(root_ / "other" / "perf.log")) << "no fallback folder";

  // The next window counts only its own frames: 150 in 5 s, not 450 in 10 s.
  fs::create_directories(root_ / "missing");
  Frames(log, 105.0, 150, 30.0);
  const std::vector<std::string> lines = LogLines(root_ / "missing");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("   30.0 fps  "), std::string::npos) << lines[0];

  log.Release();
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

// A window that ends with the frame that started it has collected no GPU
// time (results are read at a later frame's start), which reads -1.00.
TEST_F(DiagnosticsTest, LineLayoutWithoutGpuResult) {
  UseFolders({"a"});
  SetEnv("FX_PERF", "1");
  diagnostics::PerfLog log;
  Frame(log, 100.0, 105.0, 1280, 720, 0.75);

  const std::vector<std::string> lines = LogLines(root_ / "a");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(AfterStamp(lines[0]),
            "  Qor Sand        "
            "   1280x720  "
            " scale  75%"
            "    0.2 fps"
            "  gpu  -1.00 ms (max   0.00)"
            "  cpu 5000.00 ms (max 5000.00)\n");
  log.Release();
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

TEST_F(DiagnosticsTest, SixtyFramesPerSecondWithGpuTimesCollected) {
  UseFolders({"a"});
  SetEnv("FX_PERF", "1");
  diagnostics::PerfLog log;
  Frames(log, 100.0, 300);  // 300 frames of 1/60 s fill the 5-second window

  const std::vector<std::string> lines = LogLines(root_ / "a");
  ASSERT_EQ(lines.size(), 1u);
  const std::string tail = AfterStamp(lines[0]);
  EXPECT_EQ(tail.rfind("  Qor Sand           1920x1080  scale 100%   60.0 fps  gpu ", 0), 0u)
      << tail;
  EXPECT_NE(tail.find("  cpu 16.67 ms (max 16.67)\n"), std::string::npos) << tail;
  double gpuAverage = 0.0, gpuMax = 0.0;
  const std::size_t gpu = tail.find("gpu ");
  ASSERT_NE(gpu, std::string::npos);
  ASSERT_EQ(std::sscanf(tail.c_str() + gpu, "gpu %lf ms (max %lf)", &gpuAverage, &gpuMax), 2);
  EXPECT_GE(gpuAverage, 0.0) << "-1: no finished stamp was collected by a later frame";
  EXPECT_GE(gpuMax, gpuAverage);
  log.Release();
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

TEST(PerfLineFormat, FieldsKeepTheirWidths) {
  struct Case {
    diagnostics::detail::PerfLine v;
    const char* expected;  // after the time stamp; the name depends on the build
  };
  const Case cases[] = {
      {{1920, 1080, 0.75, 59.94, 3.2, 7.891, 1.234, 9.876},
       " 1920x1080  scale  75%   59.9 fps  gpu   3.20 ms (max   7.89)  cpu  1.23 ms (max  9.88)\n"},
      {{64, 36, 0.5, 0.0, -1.0, 0.0, 0.0, 0.0},
       "   64x36    scale  50%    0.0 fps  gpu  -1.00 ms (max   0.00)  cpu  0.00 ms (max  0.00)\n"},
      // Wide values push the fields on rather than being cut.
      {{123456, 7, 2.0, 123456.0, 1234.5, 12345.6, 123.0, 1234.0},
       "123456x7     scale 200%  123456.0 fps  gpu 1234.50 ms (max 12345.60)  "
       "cpu 123.00 ms (max 1234.00)\n"},
  };
  for (const Case& c : cases) {
    const std::string line = diagnostics::detail::FormatPerfLine(c.v);
    ASSERT_GT(line.size(), 19u + 2 + 16 + 2);
    EXPECT_TRUE(std::regex_match(line.substr(0, 19), std::regex(kStampPattern))) << line;
    EXPECT_EQ(line.substr(19, 2), "  ");
    EXPECT_EQ(line.substr(21 + 16, 2), "  ") << "name padded to 16";
    EXPECT_EQ(line.substr(21 + 16 + 2), c.expected);
  }
}

// Instances share the last scan; a scan scheduled implausibly far ahead means
// the clock stepped back, and a scan is made at once.
TEST_F(DiagnosticsTest, InstancesReuseTheLastScanUnlessTheClockStepped) {
  UseFolders({"a"});
  diagnostics::PerfLog first, second, third;
  Frame(first, 100.0, 100.01);
  EXPECT_FALSE(first.Active());
  Touch(root_ / "a" / "perf_on");
  Frame(second, 101.0, 101.01);
  EXPECT_FALSE(second.Active()) << "reuses the scan made at 100 s";
  Frame(third, 50.0, 50.01);
  EXPECT_TRUE(third.Active()) << "next scan 53 s ahead: the clock stepped";
  Frame(first, 103.0, 103.01);
  EXPECT_TRUE(first.Active());
  for (diagnostics::PerfLog* log : {&first, &second, &third}) log->Release();
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

TEST_F(DiagnosticsTest, ReleaseDropsTheQueriesAndTheNextFrameMakesNewOnes) {
  UseFolders({"a"});
  SetEnv("FX_PERF", "1");
  diagnostics::PerfLog log;
  Frames(log, 100.0, 10);
  EXPECT_TRUE(log.QueriesMade());
  log.Release();
  EXPECT_FALSE(log.QueriesMade());
  // Stamps pending at release must not be asked for on deleted names.
  Frames(log, 100.2, 290);
  EXPECT_TRUE(log.QueriesMade());
  EXPECT_EQ(LogLines(root_ / "a").size(), 1u) << "release does not interrupt the window";
  log.Release();
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

}  // namespace
}  // namespace diagtest
