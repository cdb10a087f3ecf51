// qsharness: a headless host for the plug-in, for renders and measurements
// from the command line.

#include <cstdio>
#include <cstring>

#include "BenchCommand.h"
#include "CheckCommand.h"
#include "Commands.h"
#include "SoakCommand.h"

namespace {

struct Command {
  const char* name;
  // Gets the arguments after the command's name; what it returns becomes the exit code of the
  // process.
  int (*run)(const qstool::Args&);
  const char* summary;
};

// New commands (the benchmark among them) join this table.
const Command kCommands[] = {
    {"render", qstool::RunRender, "render frames of the effect into PNG, GIF, MP4 or a PNG sequence"},
    {"bench", qstool::RunBench, "frame and per-stage times against a pass-through reference"},
    {"soak", qstool::RunSoak, "memory and GL objects over many instance cycles"},
    {"check", qstool::RunCheck, "judge any FFGL 2.1 plug-in as a careful host would"},
};

// Laid out as the commands' own help is: on standard output when asked for,
// on standard error after a mistake.
void PrintUsage(std::FILE* to) {
  std::fprintf(to, "A headless host for the plug-in: renders, measurements and soak runs.\n"
                   "Usage: qsharness COMMAND [OPTIONS]\n\nCommands:\n");
  for (const Command& c : kCommands) std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
  std::fprintf(to, "\n'qsharness COMMAND --help' describes a command's options; --version prints\n"
                   "the version and commit.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? qstool::kExitUsage : qstool::kExitOk;
  }
  if (!std::strcmp(argv[1], "--version")) return std::printf("%s\n", harness::VersionText("qsharness").c_str()), 0;
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    return c.run(qstool::Args(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "qsharness: unknown command \"%s\"\n\n", argv[1]);
  PrintUsage(stderr);
  return qstool::kExitUsage;
}
