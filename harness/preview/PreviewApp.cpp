#include "PreviewApp.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Compositor.h"
#include "Panel.h"
#include "PreviewHost.h"
#include "PreviewScript.h"
#include "StderrTap.h"
#include "gl/GlDebugErrors.h"
#include "gl/GlLoader.h"
#include "media/FrameSources.h"
#include "media/ImageIo.h"
#include "media/VideoIo.h"
#include "os/HostOs.h"
#include "settings/Preset.h"

namespace qspreview {

namespace fs = std::filesystem;

namespace {

constexpr int kPanelWidth = 400;
constexpr float kBpm = 120.0f;
constexpr double kStepSeconds = 1.0 / 30.0;  // an arrow key's step while paused
// Recordings run on host time at this rate: a drawn frame is repeated for as
// long as host time says it showed, so a clip plays at the pace it was
// performed, whatever frame rate the preview reached.
constexpr double kRecordFps = 30.0;

// "qspreview-N<extension>" with the first N whose file does not exist, so
// that a new run never writes over an earlier run's snapshots or recordings.
std::string FreeName(const char* extension) {
  for (int n = 1;; ++n) {
    const std::string name = "qspreview-" + std::to_string(n) + extension;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
  }
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.string();
}

// Keys go to the preview unless the panel is typing into a field.
struct Keys {
  bool togglePause = false, toggleFullScreen = false, quit = false;
  int steps = 0;
};

void OnKey(GLFWwindow* window, int key, int, int action, int) {
  if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
  if (ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureKeyboard) return;
  auto* keys = static_cast<Keys*>(glfwGetWindowUserPointer(window));
  switch (key) {
    case GLFW_KEY_SPACE: keys->togglePause = action == GLFW_PRESS; break;
    case GLFW_KEY_RIGHT: ++keys->steps; break;
    case GLFW_KEY_LEFT: --keys->steps; break;
    case GLFW_KEY_F: keys->toggleFullScreen = action == GLFW_PRESS; break;
    case GLFW_KEY_ESCAPE: keys->quit = true; break;
    default: break;
  }
}

struct GlErrors {
  int count = 0;
  std::string last;
};

void CountGlError(void* user, const char* message) {
  auto* errors = static_cast<GlErrors*>(user);
  ++errors->count;
  errors->last = message;
}

harness::Image ReadWindow(int width, int height) {
  harness::Image bottomUp(width, height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.rgba.data());
  harness::Image picture(width, height);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(&bottomUp.rgba[row * (height - 1 - y)], row, &picture.rgba[row * y]);
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  return picture;
}

class Preview {
 public:
  explicit Preview(const PreviewOptions& o) : options_(o), inputOptions_(o.host) {}
  ~Preview();
  int Run();

 private:
  bool Start(std::string* why);
  harness::Size WantedSize(int fbWidth, int fbHeight) const;
  bool OpenSource(const harness::HostOptions& host, harness::Size size, std::string* why);
  void RunActions(int frame, bool afterDrawing);
  void Handle(const PanelRequests& requests);
  void AdvanceTime();
  void DrawFrame(int fbWidth, int fbHeight);
  void Say(const std::string& message);
  void WriteSnapshot(const std::string& path);
  void WriteScreenshot(const std::string& path);
  void ToggleRecording(const std::string& path = "");
  void RecordFrame();
  void ToggleFullScreen();
  void SavePreset(const std::string& path);
  void LoadPreset();
  void RefreshParameters();

  PreviewOptions options_;
  harness::HostOptions inputOptions_;  // the input in use
  GLFWwindow* window_ = nullptr;
  bool imgui_ = false;
  Keys keys_;
  GlErrors glErrors_;
  const harness::GlErrorSink glErrorSink_{CountGlError, &glErrors_};
  std::unique_ptr<StderrTap> tap_;
  std::unique_ptr<harness::PluginLoader> plugin_;
  std::unique_ptr<PreviewHost> host_;
  std::unique_ptr<harness::FrameSource> source_;
  harness::Size sourceSize_;
  std::unique_ptr<Compositor> compositor_;
  std::unique_ptr<harness::VideoWriter> recorder_;
  std::string recordPath_;
  double recordStart_ = 0;  // host time of the recording's first frame
  long recordedFrames_ = 0;
  harness::ParameterTable params_;
  std::vector<ScriptAction> script_;
  PanelState panel_;
  harness::Image picture_;
  int frame_ = 0;
  double hostTime_ = 0;
  bool quit_ = false;
  int startCode_ = harness::kExitFailed;  // the exit code when Start fails
  std::chrono::steady_clock::time_point lastTick_;
  int windowedPos_[2] = {0, 0}, windowedSize_[2] = {0, 0};
};

Preview::~Preview() {
  if (recorder_) ToggleRecording();
  // The decoder first: it may be blocked writing frames nobody reads now.
  source_.reset();
  // GL objects go while the context is current; the instance before the library.
  compositor_.reset();
  host_.reset();
  plugin_.reset();
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
  }
  if (window_) glfwDestroyWindow(window_);
  glfwTerminate();
  tap_.reset();
}

bool Preview::Start(std::string* why) {
  if (!options_.script.empty() && !ReadScript(options_.script, &script_, why)) return false;
  if (!glfwInit()) return *why = "cannot open a window (no display?)", false;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
  window_ = glfwCreateWindow(options_.window.width, options_.window.height, "qspreview", nullptr, nullptr);
  if (!window_) return *why = "cannot create a window with an OpenGL 4.1 core context", false;
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(1);
  if (!harness::LoadGlFunctions(why)) return false;
  harness::StartGlDebugErrors(&glErrorSink_);
  glfwSetWindowUserPointer(window_, &keys_);
  glfwSetKeyCallback(window_, OnKey);  // before ImGui, which chains to it

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the user's files
  ImGui::StyleColorsDark();
  ImGui_ImplGlfw_InitForOpenGL(window_, true);
  ImGui_ImplOpenGL3_Init("#version 410");
  imgui_ = true;
  compositor_ = Compositor::Create();
  if (!compositor_) return *why = "cannot build the preview's own shader", false;

  // Host time drives the plug-in's clock, so pausing and stepping hold it.
  harness::SetEnvironmentVariable("FX_DEMO_CLOCK", "1");
  if (options_.passTimes) {
    harness::SetEnvironmentVariable("FX_PASS_TIMES", "1");
    tap_ = StderrTap::Start();
  }
  const std::string path = inputOptions_.plugin.empty() ? harness::ExecutableFolder() + harness::kPluginFileName : inputOptions_.plugin;
  plugin_ = harness::PluginLoader::Load(path, why);
  if (!plugin_) return false;

  int fbw = 0, fbh = 0;
  glfwGetFramebufferSize(window_, &fbw, &fbh);
  const harness::Size size = WantedSize(fbw, fbh);
  host_ = PreviewHost::Create(*plugin_, size, why);
  if (!host_) return false;
  // A setting the plug-in refuses is the command line's (or the preset's)
  // mistake, as in the render tool.
  if (inputOptions_.lumaKey && !host_->Instance().Set("Mask_Source", "Luma Key", why))
    return *why = "--key luma: " + *why, startCode_ = harness::kExitUsage, false;
  if (!harness::ApplySettings(host_->Instance(), inputOptions_.settings, why))
    return startCode_ = harness::kExitUsage, false;
  if (!OpenSource(inputOptions_, size, why)) return false;
  RefreshParameters();

  const PluginInfoStruct* info = plugin_->Info();
  const PluginExtendedInfoStruct* extended = plugin_->ExtendedInfo();
  panel_.title = info ? std::string(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName)) : "?";
  if (extended)
    panel_.title += " " + std::to_string(extended->PluginMajorVersion) + "." +
                    std::to_string(extended->PluginMinorVersion);
  panel_.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  panel_.passTimesOn = options_.passTimes;
  panel_.sideBySide = options_.sideBySide;
  panel_.inputText = inputOptions_.input;
  if (!inputOptions_.preset.empty()) panel_.presetPath = inputOptions_.preset;
  lastTick_ = std::chrono::steady_clock::now();
  return true;
}

harness::Size Preview::WantedSize(int fbWidth, int fbHeight) const {
  if (!options_.host.size.Empty()) return options_.host.size;
  int w = std::max(16, fbWidth - kPanelWidth);
  if (panel_.sideBySide) w = std::max(16, w / 2);
  return {w, std::max(16, fbHeight)};
}

bool Preview::OpenSource(const harness::HostOptions& host, harness::Size size, std::string* why) {
  harness::HostOptions sized = host;
  sized.size = size;
  harness::Size opened;
  auto source = harness::OpenFrameSource(sized, kRecordFps, &opened, why);
  if (!source) return false;
  source_ = std::move(source);
  sourceSize_ = opened;
  inputOptions_ = host;
  return true;
}

void Preview::RefreshParameters() {
  params_ = harness::ParameterTable::Describe(*plugin_, host_->Instance().Handle());
}

void Preview::Say(const std::string& message) {
  panel_.status = message;
  std::printf("qspreview: %s\n", message.c_str());
  std::fflush(stdout);
}

void Preview::WriteSnapshot(const std::string& path) {
  std::string why;
  const harness::Image output = harness::Straightened(host_->Output().Read());
  if (harness::WritePng(path, output, &why)) Say("snapshot written to " + Absolute(path));
  else Say("snapshot failed: " + why);
}

void Preview::WriteScreenshot(const std::string& path) {
  int fbw = 0, fbh = 0;
  glfwGetFramebufferSize(window_, &fbw, &fbh);
  std::string why;
  if (harness::WritePng(path, ReadWindow(fbw, fbh), &why)) Say("screenshot written to " + Absolute(path));
  else Say("screenshot failed: " + why);
}

void Preview::ToggleRecording(const std::string& path) {
  std::string why;
  if (recorder_) {
    const bool ok = recorder_->Finish(&why);
    recorder_.reset();
    Say(ok ? "recording written to " + Absolute(recordPath_) : "recording failed: " + why);
    panel_.recording = false;
    return;
  }
  recordPath_ = path.empty() ? FreeName(".mp4") : path;
  recordedFrames_ = 0;
  const harness::Size s = host_->Size();
  recorder_ = harness::VideoWriter::Open(recordPath_, harness::VideoFormat::kMp4, s.width, s.height, kRecordFps, &why);
  if (!recorder_) return Say("cannot record: " + why);
  panel_.recording = true;
  Say("recording to " + Absolute(recordPath_) + " (press Stop recording to finish it)");
}

void Preview::RecordFrame() {
  if (recordedFrames_ == 0) recordStart_ = hostTime_;
  // Frames the recording should hold by now, this one included.
  const long due = std::lround(std::floor((hostTime_ - recordStart_) * kRecordFps + 1e-6)) + 1;
  if (due <= recordedFrames_) return;
  const harness::Image output = host_->Output().Read();
  const harness::Size s = host_->Size();
  const auto& c = panel_.background.colour;
  const harness::Image under =
      panel_.background.checker
          ? harness::Checkerboard(s.width, s.height, 12, {204, 204, 204}, {140, 140, 140})
          : harness::SolidOpaque(s.width, s.height,
                                 {static_cast<std::uint8_t>(c[0] * 255), static_cast<std::uint8_t>(c[1] * 255),
                                  static_cast<std::uint8_t>(c[2] * 255)});
  const harness::Image frame = harness::Over(output, under);
  for (; recordedFrames_ < due; ++recordedFrames_)
    if (!recorder_->Write(frame)) return ToggleRecording();
}

void Preview::ToggleFullScreen() {
  if (GLFWmonitor* current = glfwGetWindowMonitor(window_)) {
    (void)current;
    glfwSetWindowMonitor(window_, nullptr, windowedPos_[0], windowedPos_[1], windowedSize_[0], windowedSize_[1], 0);
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  if (!mode) return;
  glfwGetWindowPos(window_, &windowedPos_[0], &windowedPos_[1]);
  glfwGetWindowSize(window_, &windowedSize_[0], &windowedSize_[1]);
  glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void Preview::SavePreset(const std::string& path) {
  harness::Preset preset;
  const bool file = inputOptions_.Kind() == harness::InputKind::kImage || inputOptions_.Kind() == harness::InputKind::kVideo;
  preset.input = file ? Absolute(inputOptions_.input) : inputOptions_.input;
  if (!options_.host.size.Empty()) preset.size = options_.host.size;
  if (inputOptions_.fit != harness::Fit::kBars) preset.fit = inputOptions_.fit;
  preset.parameters = harness::CurrentSettings(host_->Instance());
  std::string why;
  if (harness::WritePreset(path, preset, "Saved by qspreview", &why))
    Say("preset written to " + Absolute(path));
  else
    Say(why);
}

void Preview::LoadPreset() {
  harness::Preset preset;
  std::string why;
  if (!harness::ReadPreset(panel_.presetPath, &preset, &why)) return Say(why);
  harness::HostOptions next = inputOptions_;
  if (preset.input) next.input = *preset.input;
  if (preset.fit) next.fit = *preset.fit;
  if (preset.size) options_.host.size = *preset.size;
  if (preset.lumaKey && *preset.lumaKey && !host_->Instance().Set("Mask_Source", "Luma Key", &why)) return Say(why);
  if (!harness::ApplySettings(host_->Instance(), preset.parameters, &why)) return Say(why);
  if ((next.input != inputOptions_.input || next.fit != inputOptions_.fit) && !OpenSource(next, host_->Size(), &why))
    return Say(why);
  panel_.inputText = inputOptions_.input;
  Say("preset loaded from " + Absolute(panel_.presetPath));
}

void Preview::Handle(const PanelRequests& r) {
  std::string why;
  if (r.openInput) {
    harness::HostOptions next = inputOptions_;
    next.input = panel_.inputText;
    if (OpenSource(next, host_->Size(), &why)) Say("input: " + inputOptions_.input);
    else Say(why);
  }
  if (r.reload) {
    if (host_->Reload(&why)) Say("reloaded: the instance was deinstantiated and instantiated again");
    else Say("reload failed: " + why);
    RefreshParameters();
  }
  if (r.resetDefaults) {
    for (const harness::ParamInfo& p : params_.All())
      if (!p.IsText()) host_->Instance().Set(p.name, p.defaultValue);
    Say("parameters reset to their defaults");
  }
  if (r.snapshot) WriteSnapshot(FreeName(".png"));
  if (r.record) ToggleRecording();
  if (r.savePreset) SavePreset(panel_.presetPath);
  if (r.loadPreset) LoadPreset();
}

void Preview::RunActions(int frame, bool afterDrawing) {
  std::string why;
  for (const ScriptAction& a : script_) {
    if (a.frame != frame) continue;
    const bool drawn = a.kind == ScriptAction::Kind::kSnapshot || a.kind == ScriptAction::Kind::kScreenshot ||
                       a.kind == ScriptAction::Kind::kSave || a.kind == ScriptAction::Kind::kRecord ||
                       a.kind == ScriptAction::Kind::kQuit;
    if (drawn != afterDrawing) continue;
    switch (a.kind) {
      case ScriptAction::Kind::kSet:
        if (!harness::ApplySettings(host_->Instance(), {a.setting}, &why)) Say(why);
        break;
      case ScriptAction::Kind::kResize: glfwSetWindowSize(window_, a.size.width, a.size.height); break;
      case ScriptAction::Kind::kReload: {
        PanelRequests reload;
        reload.reload = true;
        Handle(reload);
        break;
      }
      case ScriptAction::Kind::kSnapshot: WriteSnapshot(a.path.empty() ? FreeName(".png") : a.path); break;
      case ScriptAction::Kind::kRecord: ToggleRecording(a.path); break;
      case ScriptAction::Kind::kScreenshot: WriteScreenshot(a.path); break;
      case ScriptAction::Kind::kSave: SavePreset(a.path); break;
      case ScriptAction::Kind::kQuit: quit_ = true; break;
    }
  }
}

void Preview::AdvanceTime() {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - lastTick_).count();
  lastTick_ = now;
  if (keys_.togglePause) panel_.paused = !panel_.paused;
  keys_.togglePause = false;
  // The first frame is at host time 0, as in the render tool.
  if (panel_.paused) {
    hostTime_ = std::max(0.0, hostTime_ + keys_.steps * kStepSeconds);
  } else if (frame_ > 1) {
    hostTime_ += options_.fps > 0 ? 1.0 / options_.fps : elapsed;
  }
  keys_.steps = 0;
  // The first frame's time is the start-up's; the rest settle on a running mean.
  if (frame_ > 1 && elapsed > 0) {
    const double ms = elapsed * 1000.0;
    panel_.frameMs = panel_.frameMs == 0 ? ms : panel_.frameMs * 0.9 + ms * 0.1;
    panel_.fps = 1000.0 / panel_.frameMs;
  }
  panel_.hostTime = hostTime_;
}

void Preview::DrawFrame(int fbw, int fbh) {
  std::string why;
  const harness::Size size = WantedSize(fbw, fbh);
  if (size != host_->Size()) {
    if (recorder_) ToggleRecording();
    if (!host_->Resize(size, &why) || !OpenSource(inputOptions_, size, &why)) Say(why);
  }
  if (!source_->Frame(frame_, hostTime_, &picture_, &why)) {
    Say(why + "; back to the performer");
    harness::HostOptions subject = inputOptions_;
    subject.input = "subject";
    OpenSource(subject, host_->Size(), &why);
    source_->Frame(frame_, hostTime_, &picture_, &why);
  }
  if (host_->Render(picture_, hostTime_, kBpm) != kFFSuccess && panel_.status.find("frame call") == std::string::npos)
    Say("the plug-in's frame call failed");
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    ++glErrors_.count;
    char text[32];
    std::snprintf(text, sizeof text, "glGetError 0x%04X", e);
    glErrors_.last = text;
  }
  panel_.glErrorCount = glErrors_.count;
  panel_.lastGlError = glErrors_.last;
  panel_.renderSize = host_->Size();
  if (tap_) panel_.passTimes = tap_->Latest();
  if (recorder_) RecordFrame();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fbw, fbh);
  glClearColor(0.1f, 0.1f, 0.11f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const Rect area{0, 0, std::max(1, fbw - kPanelWidth), fbh};
  const harness::Size s = host_->Size();
  const auto& in = host_->Input();
  // The picture fills the lower left of a texture that may be larger, as a
  // host's input textures are.
  const FFGLTextureStruct inRecord = in.Record();
  const std::array<float, 2> inputScale = {static_cast<float>(inRecord.Width) / inRecord.HardwareWidth,
                                           static_cast<float>(inRecord.Height) / inRecord.HardwareHeight};
  if (panel_.sideBySide) {
    const Rect left{area.x, area.y, area.width / 2, area.height};
    const Rect right{area.x + area.width / 2, area.y, area.width - area.width / 2, area.height};
    compositor_->Draw(in.Name(), inputScale, Fit(s.width, s.height, left), panel_.background);
    compositor_->Draw(host_->Output().Texture(), {1, 1}, Fit(s.width, s.height, right), panel_.background);
  } else {
    compositor_->Draw(host_->Output().Texture(), {1, 1}, Fit(s.width, s.height, area), panel_.background);
  }
  glViewport(0, 0, fbw, fbh);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  const PanelRequests requests = DrawPanel(panel_, host_->Instance(), params_, fbw, fbh, kPanelWidth);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  Handle(requests);
}

int Preview::Run() {
  std::string why;
  if (!Start(&why)) {
    std::fprintf(stderr, "qspreview: %s\n", why.c_str());
    return startCode_;
  }
  while (!quit_) {
    glfwPollEvents();
    ++frame_;
    if (keys_.toggleFullScreen) ToggleFullScreen();
    keys_.toggleFullScreen = false;
    RunActions(frame_, false);
    // The plug-in's parameter events: display names, visibility, elements.
    FFUInt32 pending = 0;
    plugin_->TakeParameterEvents(host_->Instance().Handle(), 0, &pending);
    if (pending > 0) {
      plugin_->TakeParameterEvents(host_->Instance().Handle(), pending);
      RefreshParameters();
    }
    AdvanceTime();
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window_, &fbw, &fbh);
    if (fbw > 0 && fbh > 0) DrawFrame(fbw, fbh);
    RunActions(frame_, true);
    const bool last = quit_ || keys_.quit || glfwWindowShouldClose(window_) ||
                      (options_.frames > 0 && frame_ >= options_.frames);
    if (last) {
      if (!options_.snapshot.empty()) WriteSnapshot(options_.snapshot);
      if (!options_.screenshot.empty()) WriteScreenshot(options_.screenshot);
      quit_ = true;
    }
    glfwSwapBuffers(window_);
  }
  return glErrors_.count == 0 ? harness::kExitOk : harness::kExitFailed;
}

}  // namespace

int RunPreview(const PreviewOptions& options) {
  Preview preview(options);
  return preview.Run();
}

}  // namespace qspreview
