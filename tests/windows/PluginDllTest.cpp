// The Windows plug-in as a Windows host meets it: QorSand.dll loaded with
// LoadLibrary, its two exports resolved with GetProcAddress, frames rendered
// in a WGL 4.1 core context. (Description, single-instance frames and
// extreme parameter values are covered for every OS by the harness's
// real-plug-in suite, which runs under Wine too.)

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>

#include "WinTestSupport.h"
#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "support/PluginState.h"

namespace {

using harness::FrameHost;
using harness::FrameHostOptions;
using harness::Image;

constexpr int kWidth = 64;
constexpr int kHeight = 36;

std::unique_ptr<harness::PluginLoader> LoadDll() {
  std::string why;
  auto plugin = harness::PluginLoader::Load(QS_PLUGIN_PATH, &why);
  if (!plugin) ADD_FAILURE() << why;
  return plugin;
}

class WindowsDllFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The plug-in clock then follows host time, so frames are reproducible.
    SetEnvironmentVariableW(L"FX_DEMO_CLOCK", L"1");
  }
  void SetUp() override {
    std::string why;
    context_ = harness::GlContext::Create(&why);
    ASSERT_TRUE(context_) << why;
    plugin_ = LoadDll();
    ASSERT_TRUE(plugin_);
  }
  void TearDown() override {
    plugin_.reset();
    if (context_) {
      EXPECT_TRUE(context_->TakeErrors().empty());
    }
  }

  std::unique_ptr<FrameHost> NewHost(bool busy) {
    FrameHostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.busyHostState = busy;  // the host clears to an invalid colour: unwritten pixels fail
    std::string why;
    auto host = FrameHost::Create(*plugin_, options, &why);
    if (!host) ADD_FAILURE() << why;
    return host;
  }

  // One frame with the performer at host time t: it must succeed, leave no
  // GL error, restore the host's state and give valid premultiplied colour.
  Image Frame(FrameHost& host, double t) {
    EXPECT_TRUE(host.SetInput(harness::Performer(kWidth, kHeight, t)));
    EXPECT_EQ(host.Render(t), kFFSuccess) << "t=" << t;
    EXPECT_TRUE(context_->TakeErrors().empty()) << "t=" << t;
    EXPECT_EQ(host.StateChanges(testkit::PluginFrameState()), "") << "t=" << t;
    Image out = host.ReadOutput();
    EXPECT_EQ(harness::PremultipliedProblems(out, 1), "") << "t=" << t;
    return out;
  }

  std::unique_ptr<harness::GlContext> context_;  // destroyed last
  std::unique_ptr<harness::PluginLoader> plugin_;
};

TEST_F(WindowsDllFrames, TwoInstancesShareOneContext) {
  auto first = NewHost(/*busy=*/false);
  auto second = NewHost(/*busy=*/true);
  ASSERT_TRUE(first && second);
  for (int i = 0; i < 3; ++i) {
    Frame(*first, i / 30.0);
    Frame(*second, i / 30.0);
  }
  // Releasing one leaves the shared programs and targets to the other.
  first.reset();
  EXPECT_TRUE(context_->TakeErrors().empty());
  Image last;
  for (int i = 3; i < 6; ++i) last = Frame(*second, i / 30.0);
  // A sixth of a second into the loop (on the host's clock) the figure
  // stands where it is, eroding only at its downwind edge, and nothing is
  // drawn away from it.
  const Image input = harness::Performer(kWidth, kHeight, 5 / 30.0);
  EXPECT_GT(harness::MeanAlphaWhere(last, input, true), 0.7);
  EXPECT_LT(harness::MeanAlphaWhere(last, input, false), 0.02);
  second.reset();
  EXPECT_TRUE(context_->TakeErrors().empty());
}

// A user switches the performance log on by creating "perf_on" in the
// documents folder; the log line follows after the five-second window.
TEST_F(WindowsDllFrames, PerfOnMarkerInDocumentsWritesTheLog) {
  wchar_t profile[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
  const std::wstring folder = std::wstring(profile) + L"\\Documents\\QorFX\\";
  CreateDirectoryW((std::wstring(profile) + L"\\Documents").c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  DeleteFileW((folder + L"perf.log").c_str());
  HANDLE marker = CreateFileW((folder + L"perf_on").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(marker, INVALID_HANDLE_VALUE);
  CloseHandle(marker);

  auto host = NewHost(/*busy=*/false);
  ASSERT_TRUE(host);
  const ULONGLONG start = GetTickCount64();
  int frames = 0;
  while (!wintest::WideFileExists(folder + L"perf.log") && GetTickCount64() - start < 8000) {
    Frame(*host, frames++ / 60.0);
    Sleep(5);
  }
  host.reset();
  const std::string log = wintest::ReadWholeFile(folder + L"perf.log");
  DeleteFileW((folder + L"perf_on").c_str());
  DeleteFileW((folder + L"perf.log").c_str());
  RemoveDirectoryW(folder.c_str());

  ASSERT_FALSE(log.empty()) << "no perf.log after " << frames << " frames";
  EXPECT_GE(GetTickCount64() - start, 4500u);  // one whole window first
  // A working GPU timer gives a time of zero or more (-1.00 means none).
  const std::regex line(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Qor Sand          \s*64x36    scale 100%  \s*[0-9.]+ fps  gpu \s*[0-9]+\.[0-9]{2} ms \(max \s*[0-9.]+\)  cpu \s*[0-9.]+ ms \(max \s*[0-9.]+\)\n)");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
}

}  // namespace
