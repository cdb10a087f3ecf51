// The Windows platform layer as the plug-in uses it: clocks, environment,
// wide paths, the diagnostics folders and the debugger channel.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "platform/Platform.h"
#include "platform/windows/WideText.h"

namespace {

using wintest::ScopedEnv;
using wintest::ScratchFolder;

TEST(WindowsPlatform, RealTimeClockIsTheEpochClockInFineSteps) {
  const double epochSeconds = static_cast<double>(_time64(nullptr));
  const std::int64_t first = platform::RealTimeNanos();
  EXPECT_NEAR(static_cast<double>(first) / 1e9, epochSeconds, 2.0);
  // The precise clock moves in far less than the 15.6 ms system tick.
  std::int64_t smallestStep = INT64_MAX;
  std::int64_t previous = first;
  for (int i = 0; i < 200000 && smallestStep > 1000000; ++i) {
    const std::int64_t now = platform::RealTimeNanos();
    ASSERT_GE(now, previous);
    if (now > previous) smallestStep = std::min(smallestStep, now - previous);
    previous = now;
  }
  EXPECT_LT(smallestStep, 1000000);
}

TEST(WindowsPlatform, MonotonicClockCountsSeconds) {
  const double start = platform::MonotonicSeconds();
  double previous = start;
  for (int i = 0; i < 10000; ++i) {
    const double now = platform::MonotonicSeconds();
    ASSERT_GE(now, previous);
    previous = now;
  }
  Sleep(50);
  const double elapsed = platform::MonotonicSeconds() - start;
  EXPECT_GE(elapsed, 0.045);
  EXPECT_LT(elapsed, 2.0);
}

TEST(WindowsPlatform, EnvironmentTellsAbsentFromEmptyAndReadsUtf16AsUtf8) {
  const wchar_t* name = L"QS_WINDOWS_TEST_SWITCH";
  struct Case {
    std::optional<std::wstring> value;
    bool present;
    std::string utf8;
  };
  const Case cases[] = {
      {std::nullopt, false, ""},
      {std::wstring(), true, ""},
      {std::wstring(L"1"), true, "1"},
      {std::wstring(L"caf\u00e9 \u6771 \U0001F600"), true, "caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    ScopedEnv env(name, c.value);
    EXPECT_EQ(platform::EnvPresent("QS_WINDOWS_TEST_SWITCH"), c.present) << c.utf8;
    EXPECT_EQ(platform::EnvValue("QS_WINDOWS_TEST_SWITCH"), c.utf8);
  }
}

TEST(WindowsPlatform, Utf8IsDecodedStrictlyWithTheAnsiCodePageAsFallback) {
  struct Case {
    const char* utf8;
    const wchar_t* wide;
  };
  const Case always[] = {
      {"", L""},
      {"plain.txt", L"plain.txt"},
      {"caf\xC3\xA9", L"caf\u00e9"},
      {"\xE6\x9D\xB1", L"\u6771"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},  // outside the BMP: a surrogate pair
  };
  for (const Case& c : always) {
    EXPECT_EQ(platform::win::Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(platform::win::WideToUtf8(c.wide), c.utf8);
  }
  // Bytes that are not strict UTF-8 (a lone Latin-1 byte, an overlong
  // slash, an encoded surrogate) are read in the ANSI code page.
  // windows-test.sh pins the code page, so these cases always run.
  ASSERT_EQ(GetACP(), 1252u) << "the cases are for the ANSI code page 1252";
  const Case ansi[] = {
      {"caf\xE9", L"caf\u00e9"},
      {"\xC0\xAF", L"\u00C0\u00AF"},
      {"\xED\xA0\x80", L"\u00ED\u00A0\u20AC"},
  };
  for (const Case& c : ansi) EXPECT_EQ(platform::win::Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(WindowsPlatform, FilesAreFoundAndAppendedThroughWidePaths) {
  ScratchFolder dir;
  const std::string file = dir.Utf8Path() + "perf \xE6\x9D\xB1.log";
  EXPECT_FALSE(platform::FileExists(file));
  // Appending creates the file, keeps what is there, and does not turn
  // line feeds into CR LF.
  ASSERT_TRUE(platform::AppendToFile(file, "first\n"));
  ASSERT_TRUE(platform::AppendToFile(file, "second\n"));
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_EQ(wintest::ReadWholeFile(dir.Path() + L"perf \u6771.log"), "first\nsecond\n");

  // A missing folder is never created.
  const std::string inMissing = dir.Utf8Path() + "missing\\perf.log";
  EXPECT_FALSE(platform::AppendToFile(inMissing, "x"));
  EXPECT_FALSE(wintest::WideFileExists(dir.Path() + L"missing"));
  EXPECT_FALSE(platform::FileExists(inMissing));
}

// A path handed over in the ANSI code page (not valid UTF-8) still names
// its file.
TEST(WindowsPlatform, AnsiPathsReachTheSameFile) {
  ASSERT_EQ(GetACP(), 1252u) << "the case is for the ANSI code page 1252";
  ScratchFolder dir(L"qs r\u00e9sum\u00e9 ");
  const std::wstring marker = dir.Path() + L"perf_on";
  HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  const std::wstring& folder = dir.Path();
  const int n = WideCharToMultiByte(1252, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansiFolder(static_cast<std::size_t>(n), '\0');
  BOOL lossy = FALSE;
  WideCharToMultiByte(1252, 0, folder.c_str(), -1, ansiFolder.data(), n, nullptr, &lossy);
  ansiFolder.resize(static_cast<std::size_t>(n - 1));
  ASSERT_FALSE(lossy) << "the temporary folder cannot be written in code page 1252";
  ASSERT_TRUE(platform::win::Utf8ToWide(ansiFolder) == folder);

  EXPECT_TRUE(platform::FileExists(ansiFolder + "perf_on"));
  EXPECT_TRUE(platform::FileExists(dir.Utf8Path() + "perf_on"));
  EXPECT_TRUE(platform::AppendToFile(ansiFolder + "perf.log", "line\n"));
  EXPECT_EQ(wintest::ReadWholeFile(folder + L"perf.log"), "line\n");
}

TEST(WindowsPlatform, DiagnosticsFoldersComeInOrderOfPreference) {
  std::vector<std::string> list;
  {
    ScopedEnv oneDrive(L"OneDrive", std::wstring(L"C:\\users\\caf\u00e9\\OneDrive"));
    ScopedEnv profile(L"USERPROFILE", std::wstring(L"C:\\users\\someone"));
    ScopedEnv publicFolder(L"PUBLIC", std::wstring(L"C:\\users\\Public"));
    list = platform::DiagnosticsCandidateFolders();
  }
  ASSERT_EQ(list.size(), 4u);
  // First the documents folder the shell reports; it exists.
  const std::string suffix = "\\QorFX\\";
  ASSERT_GT(list[0].size(), suffix.size());
  EXPECT_EQ(list[0].substr(list[0].size() - suffix.size()), suffix);
  EXPECT_TRUE(platform::FileExists(list[0].substr(0, list[0].size() - suffix.size())));
  EXPECT_EQ(list[1], "C:\\users\\caf\xC3\xA9\\OneDrive\\Documents\\QorFX\\");
  EXPECT_EQ(list[2], "C:\\users\\someone\\Documents\\QorFX\\");
  EXPECT_EQ(list[3], "C:\\users\\Public\\Documents\\QorFX\\");

  // Missing or empty variables leave their entry out; the shell's stays.
  ScopedEnv oneDrive(L"OneDrive", std::nullopt);
  ScopedEnv profile(L"USERPROFILE", std::wstring());
  ScopedEnv publicFolder(L"PUBLIC", std::wstring(L"D:\\p"));
  const auto fewer = platform::DiagnosticsCandidateFolders();
  ASSERT_EQ(fewer.size(), 2u);
  EXPECT_EQ(fewer[0], list[0]);
  EXPECT_EQ(fewer[1], "D:\\p\\Documents\\QorFX\\");
}

TEST(WindowsPlatform, LocalTimeStampHasItsFixedShape) {
  const std::string stamp = platform::LocalTimeStamp();
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << stamp;
}

TEST(WindowsPlatform, DebuggerOutputReachesTheDebugger) {
  std::vector<std::string> lines;
  {
    wintest::DebuggerListener debugger(&lines);
    platform::DebuggerOutput("Fragment Shader error: 0:1: nothing\n");
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Fragment Shader error: 0:1: nothing\n");
}

}  // namespace
