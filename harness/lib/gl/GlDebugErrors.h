#pragma once
// The one GL debug callback of the harness: the messages that count as GL
// errors, handed to whoever asked for them (a test context, the preview).

namespace harness {

// Where the errors go: handler(user, message) for each. Must outlive the
// capture.
struct GlErrorSink {
  void (*handler)(void* user, const char* message);
  void* user;
};

// On the current context: debug output on and synchronous, errors to
// `sink`, and glGetError's pending errors dropped.
void StartGlDebugErrors(const GlErrorSink* sink);
void StopGlDebugErrors();

}  // namespace harness
