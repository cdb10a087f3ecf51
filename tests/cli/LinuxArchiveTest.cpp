// The Linux release archive as a user receives it: made by the release step,
// unpacked into an empty folder, it holds the plug-in, the tools, the
// presets and its own INSTALL and README texts stamped with the version and
// commit; INSTALL's one command names the package of every library the
// binaries link; and the tools render a shipped preset from that folder with
// an empty environment.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "media/Image.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"
#include "os/HostOs.h"

using namespace harness;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs argv; its standard output and error together, the exit code in *code.
std::string RunCommand(const std::vector<std::string>& argv, int* code) {
  std::string output, why;
  EXPECT_TRUE(RunAndCapture(argv, &output, code, &why, true)) << why;
  return output;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class LinuxArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qs_linux_archive_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "made");
    fs::create_directories(dir / "user");
    fs::create_directories(dir / "home");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(LinuxArchiveTest, UnpacksIntoAnEmptyFolderAndRendersAPresetFromThere) {
  const std::string name = std::string(QS_PRODUCT_NAME) + "-" + QS_VERSION + "-linux-x86_64";
  int code = -1;
  std::string output = RunCommand({QS_CMAKE_COMMAND, "-DPRODUCT=" QS_PRODUCT_NAME, "-DPLUGIN=" QS_PLUGIN_PATH,
                            "-DTOOLS=" QS_HARNESS_TOOL ";" QS_PREVIEW_TOOL, "-DVERSION=" QS_VERSION,
                            "-DSOURCE_DIR=" QS_SOURCE_DIR, "-DOUT_DIR=" + (dir / "made").string(), "-P",
                            QS_SOURCE_DIR "/cmake/PackageLinux.cmake"},
                           &code);
  ASSERT_EQ(code, 0) << output;
  const fs::path archive = dir / "made" / (name + ".tar.gz");
  ASSERT_TRUE(fs::exists(archive)) << output;
  output = RunCommand({"tar", "-xzf", archive.string(), "-C", (dir / "user").string()}, &code);
  ASSERT_EQ(code, 0) << output;

  // One folder named for the version, with exactly what its README lists.
  const fs::path root = dir / "user" / name;
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir / "user"))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir / "user").generic_string());
  const std::set<std::string> expected = {
      name + "/INSTALL.txt", name + "/README.txt", name + "/LICENSE.txt",
      name + "/" QS_PRODUCT_NAME ".so", name + "/qsharness", name + "/qspreview",
      name + "/presets/sand-storm.preset", name + "/presets/slow-drift.preset",
      name + "/presets/studio-dissolve.preset"};
  EXPECT_EQ(files, expected);

  // Both texts name the version and the commit the archive was made from.
  std::string commit = RunCommand({"git", "-C", QS_SOURCE_DIR, "rev-parse", "--short=12", "HEAD"}, &code);
  commit = code == 0 ? commit.substr(0, commit.find('\n')) : "unknown";
  const std::string install = ReadText(root / "INSTALL.txt"), readme = ReadText(root / "README.txt");
  for (const std::string& text : {install, readme}) {
    EXPECT_NE(text.find("Qor Sand " QS_VERSION " for Linux"), std::string::npos) << text;
    EXPECT_NE(text.find("Commit " + commit), std::string::npos) << text;
    EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder left: " << text;
  }
  EXPECT_NE(ReadText(root / "LICENSE.txt").find("MIT"), std::string::npos);

  // INSTALL's one command names the Debian package of every library the
  // three binaries link (the C and C++ run-times are on every system).
  const std::string marker = "sudo apt-get install --no-install-recommends ";
  const auto at = install.find(marker);
  ASSERT_NE(at, std::string::npos) << install;
  const std::vector<std::string> named = Words(install.substr(at + marker.size(), install.find('\n', at) - at - marker.size()));
  const std::set<std::string> always = {"libc6", "libstdc++6", "libgcc-s1"};
  for (const char* binary : {QS_PRODUCT_NAME ".so", "qsharness", "qspreview"}) {
    const std::string links = RunCommand({"ldd", (root / binary).string()}, &code);
    ASSERT_EQ(code, 0) << links;
    EXPECT_EQ(links.find("not found"), std::string::npos) << binary << ":\n" << links;
    const std::string needed = RunCommand({"readelf", "-d", (root / binary).string()}, &code);
    std::istringstream lines(needed);
    for (std::string line; std::getline(lines, line);) {
      const auto open = line.find("Shared library: ["), close = line.rfind(']');
      if (open == std::string::npos || close == std::string::npos) continue;
      const std::string library = line.substr(open + 17, close - open - 17);
      // The library the dynamic linker finds, then the package that holds it.
      const auto entry = links.find(library + " => ");
      if (entry == std::string::npos) continue;  // the loader itself
      const std::string path = Words(links.substr(entry + library.size() + 4))[0];
      std::string owner = RunCommand({"dpkg", "-S", fs::canonical(path).string()}, &code);
      if (code != 0) owner = RunCommand({"dpkg", "-S", path}, &code);
      ASSERT_EQ(code, 0) << library << " at " << path << ": " << owner;
      std::string package = owner.substr(0, owner.find(':'));
      if (always.count(package)) continue;
      EXPECT_NE(std::find(named.begin(), named.end(), package), named.end())
          << binary << " links " << library << " from " << package << ", which INSTALL.txt does not name";
    }
  }

  // From the unpacked folder, with nothing in the environment but a PATH
  // and a home: the tools find the plug-in beside them and render a preset
  // as INSTALL.txt shows.
  const std::string home = "HOME=" + (dir / "home").string();
  output = RunCommand({"env", "-i", "-C", root.string(), "PATH=/usr/bin:/bin", home, "./qsharness", "--version"}, &code);
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.rfind("qsharness " QS_VERSION " (commit " + commit, 0), 0u) << output;
  output = RunCommand({"env", "-i", "-C", root.string(), "PATH=/usr/bin:/bin", home, "./qsharness", "render", "--preset",
                "presets/slow-drift.preset", "--size", "128x72", "--fps", "10", "--duration", "0.3", "--out",
                "drift.png"},
               &code);
  ASSERT_EQ(code, 0) << output;
  Image frame;
  std::string why;
  ASSERT_TRUE(ReadImageFile((root / "drift.png").string(), &frame, &why)) << why;
  EXPECT_EQ(frame.width, 128);
  EXPECT_EQ(frame.height, 72);
  EXPECT_GT(Coverage(frame, 0.5), 0.02) << "the performer is there";
  EXPECT_LT(Coverage(frame, 0.5), 0.5) << "on a transparent background";
  // And the render INSTALL.txt shows, word for word.
  const auto shown = install.find("./qsharness render");
  ASSERT_NE(shown, std::string::npos) << install;
  std::vector<std::string> command = {"env", "-i", "-C", root.string(), "PATH=/usr/bin:/bin", home};
  for (const std::string& word : Words(install.substr(shown, install.find('\n', shown) - shown))) command.push_back(word);
  output = RunCommand(command, &code);
  ASSERT_EQ(code, 0) << output;
  const auto out = std::find(command.begin(), command.end(), "--out");
  ASSERT_NE(out, command.end());
  ASSERT_TRUE(ReadImageFile((root / *(out + 1)).string(), &frame, &why)) << why;  // its first frame
  EXPECT_EQ(frame.width, 640);
  // The performer's colours over the grey checkerboard.
  int coloured = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40;
    }
  EXPECT_GT(coloured, frame.width * frame.height / 100) << "more than the grey background";
  output = RunCommand({"env", "-i", "-C", root.string(), "PATH=/usr/bin:/bin", home, "./qspreview", "--version"}, &code);
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.rfind("qspreview " QS_VERSION " (commit " + commit, 0), 0u) << output;
}

}  // namespace
