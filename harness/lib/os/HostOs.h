#pragma once
// What the harness needs from the operating system, and nothing else. One
// implementation per OS: lib/posix/HostOs.cpp and lib/windows/HostOs.cpp.
// Everything else in the harness is portable C++ on top of this.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace harness {

// File name of the plug-in the tool loads by default: the product, as the
// build names it on this OS.
extern const char* const kPluginFileName;

// A loaded shared library. Unloaded when destroyed.
class DynamicLibrary {
 public:
  static std::unique_ptr<DynamicLibrary> Open(const std::string& path, std::string* whyNot);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Address of an exported symbol, null when absent.
  void* Symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

// Sets (or replaces) a variable in this process's environment, so that a
// plug-in loaded afterwards sees it.
bool SetEnvironmentVariable(const char* name, const char* value);

// Folder of the running executable, with a trailing separator; empty if unknown.
std::string ExecutableFolder();

// Resident memory of this process in bytes (the working set on Windows);
// 0 when the OS does not say.
std::size_t ResidentBytes();

// True when standard error is an interactive terminal (progress bars redraw
// in place there and print plain lines elsewhere).
bool StandardErrorIsTerminal();

// A child process started from an argument vector (never through a shell),
// with either its standard input or its standard output connected to us.
// Its standard error goes to ours.
class ChildProcess {
 public:
  enum class Pipe { kWriteToChild, kReadFromChild };
  // argv[0] is looked up on PATH. When reading, mergeStandardError sends the
  // child's standard error into the same pipe.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, Pipe pipe,
                                             std::string* whyNot, bool mergeStandardError = false);
  ~ChildProcess();  // kills and reaps a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes everything; false when the child has gone away.
  bool Write(const void* data, std::size_t size);
  // Reads exactly size bytes; false at end of stream (bytes read so far are lost).
  bool ReadExactly(void* data, std::size_t size);
  // Reads until end of stream.
  std::string ReadAll();
  // Closes our end of the pipe and waits; the child's exit code, or -1 when
  // it died from a signal or could not be waited for.
  int Finish();
  // Ends the child at once (e.g. a decoder we no longer need) and reaps it.
  void Kill();

  // Children started from now on write their standard error to `descriptor`
  // instead of inheriting ours (-1: ours again). For a process whose own
  // standard error is a pipe it reads: a child must never hold that pipe
  // open. POSIX only, as is the live preview that needs it.
  static void SetChildrenStandardError(int descriptor);

 private:
  struct Impl;  // per OS
  explicit ChildProcess(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Runs argv to completion and returns its standard output (and standard
// error when merged); exit code in *code.
bool RunAndCapture(const std::vector<std::string>& argv, std::string* output, int* code,
                   std::string* whyNot, bool mergeStandardError = false);

}  // namespace harness
