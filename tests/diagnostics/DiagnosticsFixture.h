#pragma once
// Shared set-up for the diagnostics suites: a fresh GL context, a clock and a
// candidate-folder list the test controls, and temporary folders made at run
// time, so nothing sleeps and no real user folder is touched.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/Diagnostics.h"
#include "gl/GlContext.h"
#include "platform/Platform.h"
#include "support/Targets.h"

namespace diagtest {

namespace fs = std::filesystem;

inline double g_now = 0.0;
inline std::vector<std::string> g_folders;

inline double FakeClock() { return g_now; }
inline std::vector<std::string> FakeFolders() { return g_folders; }

inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// Folder text as the platform layer hands it out: ending with the separator.
inline std::string FolderText(const fs::path& p) { return (p / "").string(); }

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start + 1));
  return out;
}

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ctx_ = harness::GlContext::Create(&why);
    ASSERT_TRUE(ctx_) << why;
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("qs-diagnostics-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(root_);
    SetEnv("FX_PERF", nullptr);
    g_now = 100.0;
    g_folders.clear();
    platform::testing::SetMonotonicClock(&FakeClock);
    platform::testing::SetCandidateFolders(&FakeFolders);
    diagnostics::testing::ResetProcessState();
    passTimesWas_ = diagnostics::PassTimesOn();
    detailWas_ = diagnostics::PassTimesDetailOn();
    diagnostics::testing::SetPassTimesOn(false);
    diagnostics::testing::SetPassTimesDetailOn(false);
    target_ = testkit::MakeTarget(16, 16, GL_RGBA8);
  }

  void TearDown() override {
    if (ctx_) {
      ctx_->MakeCurrent();
      diagnostics::testing::ResetProcessState();
      target_.FreeTarget();
      ctx_.reset();
    }
    diagnostics::testing::SetPassTimesOn(passTimesWas_);
    diagnostics::testing::SetPassTimesDetailOn(detailWas_);
    platform::testing::SetMonotonicClock(nullptr);
    platform::testing::SetCandidateFolders(nullptr);
    SetEnv("FX_PERF", nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Candidate folders root/<name>/, existing unless told otherwise.
  void UseFolders(const std::vector<std::string>& names) {
    g_folders.clear();
    for (const std::string& n : names) {
      fs::create_directories(root_ / n);
      g_folders.push_back(FolderText(root_ / n));
    }
  }

  void Touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << ""; }

  // A little GPU work, standing in for a frame's passes.
  void Work() { testkit::Clear(target_, {0.f, 0.f, 0.f, 0.f}); }

  // One render call from begin to end on the fake clock, with every hook the
  // pipeline calls, and a flush as the host's presentation would do.
  void Frame(diagnostics::PerfLog& log, double begin, double end, int width = 1920,
             int height = 1080, double scale = 1.0) {
    g_now = begin;
    log.PerfFrameBegin();
    for (int k = 0; k < diagnostics::kTimerPoints; ++k) {
      diagnostics::PassTimerBegin(k);
      Work();
    }
    g_now = end;
    diagnostics::PassTimesFrameEnd();
    log.PerfFrameEnd(width, height, scale);
    glFlush();
  }

  // count back-to-back frames of 1/rate seconds each, starting at start;
  // returns the time the last one ended.
  double Frames(diagnostics::PerfLog& log, double start, int count, double rate = 60.0,
                double scale = 1.0) {
    for (int i = 0; i < count; ++i)
      Frame(log, start + i / rate, start + (i + 1) / rate, 1920, 1080, scale);
    return start + count / rate;
  }

  std::unique_ptr<harness::GlContext> ctx_;
  fs::path root_;

 private:
  RenderTarget target_;  // 16 x 16 RGBA8
  bool passTimesWas_ = false;
  bool detailWas_ = false;
};

}  // namespace diagtest
