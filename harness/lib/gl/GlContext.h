#pragma once
// A headless OpenGL 4.1 core debug context (EGL on Mesa surfaceless, or WGL
// behind a hidden window on Windows) that records every GL error, so tests can
// insist on a clean frame.

#include <memory>
#include <string>
#include <vector>

#include "gl/GlDebugErrors.h"

namespace harness {

class GlContext {
 public:
  // Creates the context and makes it current; null with a reason on failure.
  static std::unique_ptr<GlContext> Create(std::string* whyNot = nullptr);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  void MakeCurrent();
  static void ReleaseCurrent();

  // Debug-output errors recorded so far plus anything glGetError still holds,
  // then forgets them. Empty means the GL saw nothing wrong.
  std::vector<std::string> TakeErrors();

  // Identity of the underlying context, as the plug-in's platform layer sees it.
  void* Native() const { return context_; }

  // Called by the debug-output callback.
  void RecordDebugError(std::string message) { debugErrors_.push_back(std::move(message)); }

 private:
  GlContext() = default;
  // With this context current: route debug output into the error list.
  void StartErrorCapture();
  void StopErrorCapture();
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::vector<std::string> debugErrors_;
  GlErrorSink sink_{};
};

}  // namespace harness
