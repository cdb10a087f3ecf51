// qspreview quits on a video and on a live stream as it does on the
// performer: the window closes, the decoder is stopped and the process is
// gone within seconds. The preview reads the plug-in's timing lines from its
// own error stream; a decoder that shared that stream, or outlived the read,
// once kept the process waiting for ever.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "media/ImageChecks.h"
#include "media/ImageIo.h"
#include "os/HostOs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Starts argv in a process group of its own (so that whatever it leaves
// behind can be found and ended), its output into `log`.
pid_t StartGroup(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// The live (not zombie) processes of a process group, by pid, with their
// command names.
std::map<pid_t, std::string> GroupMembers(pid_t group) {
  std::map<pid_t, std::string> members;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...: comm may hold spaces, so read after ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    const std::string comm = line.substr(line.find('(') + 1, close - line.find('(') - 1);
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0, pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == group && state != 'Z') members[std::stoi(name)] = comm;
  }
  return members;
}

std::string Names(const std::map<pid_t, std::string>& members) {
  std::string out;
  for (const auto& [pid, comm] : members) out += comm + "(" + std::to_string(pid) + ") ";
  return out;
}

class PreviewExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs_preview_exit_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    for (pid_t group : groups) kill(-group, SIGKILL);
    for (pid_t group : groups) waitpid(group, nullptr, 0);
    fs::remove_all(dir);
  }
  std::string In(const std::string& name) const { return (dir / name).string(); }

  // Runs the preview on `input` until it quits after a few frames (with pass
  // timing on, as a user starts it), and requires the process and every
  // process it started to be gone within a few seconds of the last frame.
  void QuitsAndLeavesNothing(const std::string& input) {
    const pid_t preview =
        StartGroup({"xvfb-run", "-a", "-s", "-screen 0 800x300x24", QS_PREVIEW_TOOL, "--plugin", QS_PLUGIN_PATH,
                    "--input", input, "--size", "96x54", "--window", "600x300", "--fps", "10", "--frames", "12",
                    "--snapshot", In("last.png")},
                   In("preview.log"));
    groups.push_back(preview);
    std::set<std::string> seen;  // what ran in the group along the way
    const auto start = Clock::now();
    while (!fs::exists(In("last.png")) && Clock::now() - start < std::chrono::seconds(120)) {
      for (const auto& [pid, comm] : GroupMembers(preview)) seen.insert(comm);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(In("last.png"))) << "the preview never reached its last frame";
    EXPECT_TRUE(seen.count("ffmpeg")) << "the decoder ran: " << Names(GroupMembers(preview));

    const auto quit = Clock::now();
    int status = -1;
    while (waitpid(preview, &status, WNOHANG) == 0 && Clock::now() - quit < std::chrono::seconds(8))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::map<pid_t, std::string> left = GroupMembers(preview);
    while (!left.empty() && Clock::now() - quit < std::chrono::seconds(8)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      left = GroupMembers(preview);
    }
    std::ifstream logFile(In("preview.log"));
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(left.empty()) << "still running 8 s after the last frame: " << Names(left) << "\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  }

  fs::path dir;
  std::vector<pid_t> groups;  // ended in TearDown, whatever the test left
};

TEST_F(PreviewExitTest, QuitsWithAVideoInput) {
  std::string output, why;
  int code = -1;
  ASSERT_TRUE(harness::RunAndCapture({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                      "testsrc=size=64x48:rate=10", "-t", "3", "-pix_fmt", "yuv420p",
                                      In("clip.mp4")},
                                     &output, &code, &why, true))
      << why;
  ASSERT_EQ(code, 0) << output;
  QuitsAndLeavesNothing(In("clip.mp4"));
  // The 4:3 clip in the 16:9 picture keeps its shape: 72x54 in the middle,
  // with transparent bars 12 pixels wide at the sides.
  harness::Image last;
  ASSERT_TRUE(harness::ReadImageFile(In("last.png"), &last, &why)) << why;
  ASSERT_EQ(last.width, 96);
  EXPECT_EQ(harness::Coverage(last, 0.01, {0, 0, 11, 54}), 0.0);
  EXPECT_EQ(harness::Coverage(last, 0.01, {85, 0, 11, 54}), 0.0);
  EXPECT_GT(harness::Coverage(last, 0.5, {12, 0, 72, 54}), 0.5);
}

TEST_F(PreviewExitTest, QuitsWithALiveStreamAsACameraGivesIt) {
  // A camera's stream never ends and arrives in real time: here an endless
  // test picture paced at its rate, through a named pipe. Each opening of
  // the pipe (the probe, then the decoder) gets a stream of its own.
  const std::string fifo = In("camera.nut");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  groups.push_back(StartGroup({"sh", "-c",
                               "while :; do ffmpeg -hide_banner -loglevel quiet -re -f lavfi -i "
                               "testsrc=size=64x48:rate=30 -f nut -y \"$0\"; done",
                               fifo},
                              In("camera.log")));
  QuitsAndLeavesNothing(fifo);
}

}  // namespace
