/*
 * Provides library loading, process facts and child processes on Linux, using POSIX calls and
 * /proc. Start forks a child joined to us by one pipe, and a second, short-lived pipe tells it
 * whether exec worked. After that Write, ReadExactly and ReadAll use the pipe until Finish or Kill
 * closes it and reaps the child. The process id, pipe end and exit code live in Impl, whose reaped
 * flag keeps the child from being waited for twice.
 */
#include "os/HostOs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace harness {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* whyNot) {
  // A bare file name would make dlopen search the system folders instead.
  std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves every function at load time, so a missing one fails here rather than at its
  // first call. RTLD_LOCAL keeps the library's symbols from satisfying those of libraries loaded
  // later.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (whyNot) {
      const char* err = dlerror();
      *whyNot = err ? err : "dlopen failed";
    }
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

bool SetEnvironmentVariable(const char* name, const char* value) {
  return setenv(name, value, 1) == 0;
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminating null, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  // Cuts after the last slash and keeps it: /opt/h/tool gives /opt/h/.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::size_t ResidentBytes() {
  // statm: total and resident sizes in pages.
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long total = 0, resident = 0;
  const bool read = std::fscanf(f, "%lu %lu", &total, &resident) == 2;
  std::fclose(f);
  const long page = sysconf(_SC_PAGESIZE);
  // 1200 resident pages of 4096 bytes give 4915200.
  return read && page > 0 ? std::size_t(resident) * std::size_t(page) : 0;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// ---------------------------------------------------------------------------

namespace {
// Shared by the whole process and read in each new child. The descriptor stays the caller's:
// nothing here closes it.
int childrenStandardError = -1;
}  // namespace

void ChildProcess::SetChildrenStandardError(int descriptor) { childrenStandardError = descriptor; }

struct ChildProcess::Impl {
  pid_t pid = -1;
  int fd = -1;
  bool reaped = false;
  int exitCode = -1;

  // An fd of -1 marks the pipe as closed, so a second call does nothing and the read and write
  // loops stop.
  void ClosePipe() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // Caches the result, because a reaped process id is no longer ours to wait for and the system
  // may hand it out again.
  int Wait() {
    if (reaped) return exitCode;
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    reaped = true;
    // A child that exits with 3 gives 3; one killed by a signal gives -1.
    exitCode = (r == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return exitCode;
  }
};

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, Pipe pipe,
                                                  std::string* whyNot, bool mergeStandardError) {
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    return std::unique_ptr<ChildProcess>();
  };
  if (argv.empty()) return fail("empty command");
  // A child that exits early must turn our writes into errors, not kill us.
  signal(SIGPIPE, SIG_IGN);

  int fds[2];
  if (::pipe(fds) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  // Our end must not leak into this or later children.
  const int ours = pipe == Pipe::kWriteToChild ? fds[1] : fds[0];
  const int theirs = pipe == Pipe::kWriteToChild ? fds[0] : fds[1];
  fcntl(ours, F_SETFD, FD_CLOEXEC);

  // An exec failure is reported back through a close-on-exec pipe.
  int report[2];
  if (::pipe(report) != 0) {
    close(fds[0]);
    close(fds[1]);
    return fail(std::string("pipe: ") + std::strerror(errno));
  }
  // A successful exec closes this end, so the parent reads end of file; after a failed one it is
  // still open to carry errno.
  fcntl(report[1], F_SETFD, FD_CLOEXEC);

  // The pointers refer to argv's own strings. The array is built before the fork so that the child
  // need not allocate memory.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    close(report[0]);
    close(report[1]);
    return fail(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    close(report[0]);
    // Comes before the merge below, so that a merged standard error wins over this descriptor.
    if (childrenStandardError >= 0) dup2(childrenStandardError, STDERR_FILENO);
    const int target = pipe == Pipe::kWriteToChild ? STDIN_FILENO : STDOUT_FILENO;
    dup2(theirs, target);
    if (mergeStandardError && pipe == Pipe::kReadFromChild) dup2(theirs, STDERR_FILENO);
    // If the pipe end already has the target number, closing it would take away the stream just
    // set up.
    if (theirs != target) close(theirs);
    close(ours);
    // A child we read from gets an empty standard input, so it cannot consume what is meant for
    // ours.
    if (pipe == Pipe::kReadFromChild) {
      const int devnull = open("/dev/null", O_RDONLY);
      if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    }
    execvp(args[0], args.data());
    const int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(127);
  }
  // Our copies of the child's ends must go: with them open, neither the report nor the child's
  // output would ever reach end of file.
  close(theirs);
  close(report[1]);
  int childErr = 0;
  ssize_t n;
  // Blocks until the exec has succeeded (0 bytes) or failed (a whole errno value).
  do {
    n = read(report[0], &childErr, sizeof childErr);
  } while (n < 0 && errno == EINTR);
  close(report[0]);

  auto impl = std::make_unique<Impl>();
  impl->pid = pid;
  impl->fd = ours;
  // The child has already given up, so it is reaped here and no ChildProcess is returned.
  if (n == static_cast<ssize_t>(sizeof childErr)) {
    impl->ClosePipe();
    impl->Wait();
    return fail("cannot run " + argv[0] + ": " + std::strerror(childErr));
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

// After Finish or Kill the child is reaped and nothing is left to do.
ChildProcess::~ChildProcess() {
  if (!impl_->reaped) Kill();
}

bool ChildProcess::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (impl_->fd < 0) return false;
    const ssize_t n = write(impl_->fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A pipe may take only part of the data, so the loop goes on from where the last write
    // stopped.
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ChildProcess::ReadExactly(void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (impl_->fd < 0) return false;
    const ssize_t n = read(impl_->fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string ChildProcess::ReadAll() {
  std::string out;
  char buf[4096];
  while (impl_->fd >= 0) {
    const ssize_t n = read(impl_->fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // An error ends the output just as end of stream does; what was read before it is returned.
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

int ChildProcess::Finish() {
  // Closing first gives a child that reads from us its end of input; waiting first could block
  // both sides for good.
  impl_->ClosePipe();
  return impl_->Wait();
}

void ChildProcess::Kill() {
  // The signal before the pipe closes: a child that saw its pipe close
  // first would report the broken pipe on our error stream.
  if (!impl_->reaped) kill(impl_->pid, SIGKILL);
  impl_->ClosePipe();
  if (!impl_->reaped) impl_->Wait();
}

}  // namespace harness
