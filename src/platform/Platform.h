#pragma once
// The only door to the operating system. Everything OS-specific lives behind
// these functions; one implementation per OS sits in posix/ and windows/.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Identity of the GL context current on the calling thread (0 when none).
// Any value that tells contexts apart serves; it keys the shared caches.
using ContextId = std::uintptr_t;
ContextId CurrentGLContext();

// Text for an attached debugger. POSIX has no such channel, so it is dropped
// there; callers write their standard-output copy themselves.
void DebuggerOutput(const char* text);

// The system real-time clock, nanoseconds since the epoch.
std::int64_t RealTimeNanos();

// A clock that never steps backwards, in seconds. Overridable for tests.
double MonotonicSeconds();

// Environment: presence only counts for switches, so absence and an empty
// value are told apart.
bool EnvPresent(const char* name);
std::string EnvValue(const char* name);  // empty when absent

// Candidate folders for the diagnostics files, each ending with the path
// separator, in order of preference, duplicates kept. Overridable for tests.
std::vector<std::string> DiagnosticsCandidateFolders();

// File helpers on UTF-8 paths. Both fail silently (false) and never create
// folders.
bool FileExists(const std::string& utf8Path);
bool AppendToFile(const std::string& utf8Path, const std::string& bytes);

// Local date and time as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeStamp();

// Test seams: tests replace the clock and the folder list so that nothing
// has to sleep or touch the user's real folders. Null restores the OS.
namespace testing {
void SetMonotonicClock(double (*clock)());
void SetCandidateFolders(std::vector<std::string> (*folders)());
}  // namespace testing

}  // namespace platform
