/*
 * Runs a plug-in live in a GLFW window. Start builds the window, GL, the panel, the plug-in host
 * and the input source; Run then repeats one turn: poll keys, run script actions, advance host
 * time, render the plug-in, draw the picture and panel, swap. Key callbacks and panel buttons
 * leave flags that the loop acts on later, at points where the picture and the GL context are
 * ready. Problems met while running go through Say to the status line and stdout, and GL errors
 * add up in one counter that decides the exit code.
 */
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
#include <memory>

#include "Compositor.h"
#include "Panel.h"
#include "PreviewHost.h"
#include "PreviewScript.h"
#include "Recorder.h"
#include "StderrTap.h"
#include "gl/GlDebugErrors.h"
#include "gl/GlLoader.h"
#include "media/FrameSources.h"
#include "os/HostOs.h"
#include "settings/Preset.h"

namespace qspreview {

namespace {

// Taken off the right of the framebuffer: at 1280 pixels wide, 880 are left for the picture.
constexpr int kPanelWidth = 400;
constexpr float kBpm = 120.0f;
constexpr double kStepSeconds = 1.0 / 30.0;  // an arrow key's step while paused
// Keys go to the preview unless the panel is typing into a field.
struct Keys {
  // The toggles are cleared once the loop has acted on them, so one press counts once.
  bool togglePause = false, toggleFullScreen = false, quit = false;
  // Net arrow presses since the last frame: two right and one left give 1, which moves paused time
  // by 1/30 s.
  int steps = 0;
};

// Runs inside glfwPollEvents and finds keys_ through the window's user pointer, which Start sets
// before it installs this callback. Repeats are let through so that a held arrow keeps stepping;
// the toggles test for GLFW_PRESS so that holding the key does not flip them again and again.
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

// The user pointer is the GlErrors paired with this function in glErrorSink_; DrawFrame adds its
// glGetError codes to the same object.
void CountGlError(void* user, const char* message) {
  auto* errors = static_cast<GlErrors*>(user);
  ++errors->count;
  errors->last = message;
}

// Call it before glfwSwapBuffers, as the back buffer's content is undefined after a swap.
// glReadPixels returns the bottom row first, so with a height of 720 row 0 of the picture is
// copied from row 719.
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
  // Blending can leave any alpha in the window's buffer; 255 keeps the saved picture opaque.
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  return picture;
}

// The window, its panel and the frame loop; the script's actions and the
// panel's buttons end in the same calls.
class Preview : private ScriptTarget {
 public:
  explicit Preview(const PreviewOptions& o) : options_(o), inputOptions_(o.host) {}
  ~Preview() override;
  int Run();

 private:
  bool Start(std::string* why);
  harness::Size WantedSize(int fbWidth, int fbHeight) const;
  bool OpenSource(const harness::HostOptions& host, harness::Size size, std::string* why);
  void Handle(const PanelRequests& requests);
  void AdvanceTime();
  void DrawFrame(int fbWidth, int fbHeight);
  void Say(const std::string& message);
  void RecordFrame();
  void ToggleFullScreen();
  void LoadPreset();
  void RefreshParameters();

  // What a script, the panel or the command line asks for.
  void Set(const harness::ParamSetting& setting) override;
  void ResizeWindow(harness::Size size) override;
  void Reload() override;
  void Snapshot(const std::string& path) override;
  void Screenshot(const std::string& path) override;
  void SavePreset(const std::string& path) override;
  void ToggleRecording(const std::string& path) override;
  void Quit() override { quit_ = true; }

  // host.size in here is the fixed effect size, empty while the effect follows the window.
  // LoadPreset can change it.
  PreviewOptions options_;
  harness::HostOptions inputOptions_;  // the input in use
  GLFWwindow* window_ = nullptr;
  bool imgui_ = false;
  Keys keys_;
  GlErrors glErrors_;
  // Its address goes to StartGlDebugErrors, so it is a member and outlives the window, which the
  // destructor's body destroys.
  const harness::GlErrorSink glErrorSink_{CountGlError, &glErrors_};
  std::unique_ptr<StderrTap> tap_;
  std::unique_ptr<harness::PluginLoader> plugin_;
  std::unique_ptr<PreviewHost> host_;
  std::unique_ptr<harness::FrameSource> source_;
  harness::Size sourceSize_;
  std::unique_ptr<Compositor> compositor_;
  Recorder recorder_;
  harness::ParameterTable params_;
  ScriptRunner script_;
  PanelState panel_;
  harness::Image picture_;
  int frame_ = 0;
  double hostTime_ = 0;
  bool quit_ = false;
  int startCode_ = harness::kExitFailed;  // the exit code when Start fails
  std::chrono::steady_clock::time_point lastTick_;
  // Where the window was before full screen, written on entering and read on leaving.
  int windowedPos_[2] = {0, 0}, windowedSize_[2] = {0, 0};
};

// Also runs after a Start that failed part way, so members may still be null here. A recording is
// ended first because ToggleRecording reads host_->Size().
Preview::~Preview() {
  if (recorder_.Recording()) ToggleRecording("");
  // The decoder first: it may be blocked writing frames nobody reads now.
  source_.reset();
  // GL objects go while the context is current; the instance before the library.
  compositor_.reset();
  host_.reset();
  plugin_.reset();
  // The ImGui backends shut down before the window goes, since the OpenGL one deletes GL objects
  // and needs the context.
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
  }
  if (window_) glfwDestroyWindow(window_);
  glfwTerminate();
  tap_.reset();
}

// On failure the reason is in *why and Run exits with startCode_, which is kExitFailed unless a
// refused setting has changed it to kExitUsage. The order is fixed by dependencies: GL functions
// load only with a current context, the compositor and host need those functions, and settings
// need an instance.
bool Preview::Start(std::string* why) {
  if (!script_.Load(options_.script, why)) return false;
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
  // The GLSL version that belongs to the 4.1 core context requested above.
  ImGui_ImplOpenGL3_Init("#version 410");
  imgui_ = true;
  compositor_ = Compositor::Create();
  if (!compositor_) return *why = "cannot build the preview's own shader", false;

  // Host time drives the plug-in's clock, so pausing and stepping hold it.
  harness::SetEnvironmentVariable("FX_DEMO_CLOCK", "1");
  // Variable and tap are both in place before the library loads, so they hold from the first
  // plug-in code that runs.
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
  // PluginName is a fixed-size array that need not end in a zero, so the length is bounded by its
  // size.
  panel_.title = info ? std::string(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName)) : "?";
  if (extended)
    panel_.title += " " + std::to_string(extended->PluginMajorVersion) + "." +
                    std::to_string(extended->PluginMinorVersion);
  panel_.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  panel_.passTimesOn = options_.passTimes;
  panel_.sideBySide = options_.sideBySide;
  panel_.inputText = inputOptions_.input;
  if (!inputOptions_.preset.empty()) panel_.presetPath = inputOptions_.preset;
  // Set last, so that loading the plug-in and opening the input do not count as frame time.
  lastTick_ = std::chrono::steady_clock::now();
  return true;
}

// A fixed size wins. Otherwise the effect gets the area beside the panel, halved when input and
// output share it: a 1280x720 framebuffer gives 880x720, or 440x720 side by side. The floor of 16
// keeps the size positive in a window narrower than the panel.
harness::Size Preview::WantedSize(int fbWidth, int fbHeight) const {
  if (!options_.host.size.Empty()) return options_.host.size;
  int w = std::max(16, fbWidth - kPanelWidth);
  if (panel_.sideBySide) w = std::max(16, w / 2);
  return {w, std::max(16, fbHeight)};
}

// Opens the new source before letting go of the old one, so a failure leaves the current input and
// inputOptions_ as they were. The size passed in replaces the one in host for opening, while
// inputOptions_ keeps host unchanged.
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

// A refused setting is reported and the loop goes on, whereas in Start it ends the program.
void Preview::Set(const harness::ParamSetting& setting) {
  std::string why;
  if (!harness::ApplySettings(host_->Instance(), {setting}, &why)) Say(why);
}

void Preview::ResizeWindow(harness::Size size) { glfwSetWindowSize(window_, size.width, size.height); }

void Preview::Reload() {
  std::string why;
  if (host_->Reload(&why)) Say("reloaded: the instance was deinstantiated and instantiated again");
  else Say("reload failed: " + why);
  // The table was described from the old instance's handle, so it is built again from the new one.
  RefreshParameters();
}

// An empty path, as the panel's button passes, gets a free .png name.
void Preview::Snapshot(const std::string& path) {
  Say(WritePicture("snapshot", path.empty() ? FreeName(".png") : path,
                   harness::Straightened(host_->Output().Read())));
}

void Preview::Screenshot(const std::string& path) {
  int fbw = 0, fbh = 0;
  // Pixels are read by framebuffer size, which differs from the window size on scaled displays.
  glfwGetFramebufferSize(window_, &fbw, &fbh);
  Say(WritePicture("screenshot", path, ReadWindow(fbw, fbh)));
}

// Stops a running recording or starts one of the current render size; path matters only when
// starting. The panel's flag is read back from the recorder, so a start that failed shows as not
// recording.
void Preview::ToggleRecording(const std::string& path) {
  const harness::Size s = host_->Size();
  Say(recorder_.Recording() ? recorder_.Stop() : recorder_.Start(path, s.width, s.height));
  panel_.recording = recorder_.Recording();
}

// Host time decides how many copies of this frame are due; with none due the output is not even
// read back. A failed write ends the recording.
void Preview::RecordFrame() {
  const long copies = recorder_.CopiesDue(hostTime_);
  if (copies > 0 && !recorder_.Write(host_->Output().Read(), panel_.background, copies)) ToggleRecording("");
}

// Leaving restores the saved position and size. Entering saves them before the switch, because
// afterwards the window would report the full-screen values. Without a monitor or video mode the
// window stays as it is.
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

// File inputs are stored as absolute paths so that the preset works from another folder. Size is
// written only when it is fixed, and fit only when it is not kBars; LoadPreset keeps its current
// value for whatever is absent.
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

// The luma key goes in before the preset's parameters, so a Mask_Source among those has the last
// word. A new size is only noted in options_; the next DrawFrame sees it through WantedSize and
// resizes. The source is reopened only if input or fit changed, so loading a look does not restart
// a video.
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

// Requests are handled in a fixed order, so if several came in one frame, a reload would precede a
// snapshot and saving would precede loading.
void Preview::Handle(const PanelRequests& r) {
  std::string why;
  if (r.openInput) {
    harness::HostOptions next = inputOptions_;
    next.input = panel_.inputText;
    if (OpenSource(next, host_->Size(), &why)) Say("input: " + inputOptions_.input);
    else Say(why);
  }
  if (r.reload) Reload();
  if (r.resetDefaults) {
    for (const harness::ParamInfo& p : params_.All())
      if (!p.IsText()) host_->Instance().Set(p.name, p.defaultValue);
    Say("parameters reset to their defaults");
  }
  if (r.snapshot) Snapshot("");
  if (r.record) ToggleRecording("");
  if (r.savePreset) SavePreset(panel_.presetPath);
  if (r.loadPreset) LoadPreset();
}

// The tick is taken while paused too, so resuming does not jump by the length of the pause.
void Preview::AdvanceTime() {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - lastTick_).count();
  lastTick_ = now;
  if (keys_.togglePause) panel_.paused = !panel_.paused;
  keys_.togglePause = false;
  // The first frame is at host time 0, as in the render tool.
  if (panel_.paused) {
    // Stepping back stops at 0. Arrow presses made while running are dropped below rather than
    // saved for the next pause.
    hostTime_ = std::max(0.0, hostTime_ + keys_.steps * kStepSeconds);
  } else if (frame_ > 1) {
    // With fps set, time ignores the real clock: at 30, frame 2 is at 1/30 s and frame 3 at 2/30 s
    // however long they took.
    hostTime_ += options_.fps > 0 ? 1.0 / options_.fps : elapsed;
  }
  keys_.steps = 0;
  // The first frame's time is the start-up's; the rest settle on a running mean.
  if (frame_ > 1 && elapsed > 0) {
    const double ms = elapsed * 1000.0;
    // A mean of 16 ms and a new frame of 26 ms give 17 ms, shown as about 58.8 fps. Zero means no
    // sample yet, so the first one is taken whole.
    panel_.frameMs = panel_.frameMs == 0 ? ms : panel_.frameMs * 0.9 + ms * 0.1;
    panel_.fps = 1000.0 / panel_.frameMs;
  }
  panel_.hostTime = hostTime_;
}

// Brings the host to the wanted size, renders the plug-in, then draws the result and the panel
// into the window. The recorder reads the plug-in's output before the window is drawn, so the
// panel is not in the recording.
void Preview::DrawFrame(int fbw, int fbh) {
  std::string why;
  const harness::Size size = WantedSize(fbw, fbh);
  if (size != host_->Size()) {
    // The recorder was started with the old width and height, so it stops before they change.
    if (recorder_.Recording()) ToggleRecording("");
    if (!host_->Resize(size, &why) || !OpenSource(inputOptions_, size, &why)) Say(why);
  }
  // An input that fails mid-run is replaced by "subject", and this frame is fetched again from it.
  // OpenSource also updates inputOptions_, so a preset saved later names the replacement.
  if (!source_->Frame(frame_, hostTime_, &picture_, &why)) {
    Say(why + "; back to the performer");
    harness::HostOptions subject = inputOptions_;
    subject.input = "subject";
    OpenSource(subject, host_->Size(), &why);
    source_->Frame(frame_, hostTime_, &picture_, &why);
  }
  // A plug-in that fails on each frame is reported once: while the status still contains "frame
  // call" the message is not repeated.
  if (host_->Render(picture_, hostTime_, kBpm) != kFFSuccess && panel_.status.find("frame call") == std::string::npos)
    Say("the plug-in's frame call failed");
  // GL can hold several error flags, so they are read until none is left and each one counts.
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
  if (recorder_.Recording()) RecordFrame();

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
  // A picture 880 wide in a texture 1024 wide gives 0.859375, the part of the texture that is
  // sampled.
  const std::array<float, 2> inputScale = {static_cast<float>(inRecord.Width) / inRecord.HardwareWidth,
                                           static_cast<float>(inRecord.Height) / inRecord.HardwareHeight};
  if (panel_.sideBySide) {
    const Rect left{area.x, area.y, area.width / 2, area.height};
    // The right half takes the odd pixel: an area 881 wide splits into 440 and 441.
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
  // Buttons are acted on after the panel is drawn, so what they change shows in the next frame,
  // and a snapshot takes the output just rendered.
  Handle(requests);
}

// Exits with kExitFailed if even one GL error was counted, so a scripted run can serve as a check.
// Frames count from 1, before anything else uses the number.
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
    script_.BeforeDrawing(frame_, *this);
    // The plug-in's parameter events: display names, visibility, elements.
    FFUInt32 pending = 0;
    // The first call asks for no events and only learns how many wait; the second takes that many.
    // The table is rebuilt just when there were some.
    plugin_->TakeParameterEvents(host_->Instance().Handle(), 0, &pending);
    if (pending > 0) {
      plugin_->TakeParameterEvents(host_->Instance().Handle(), pending);
      RefreshParameters();
    }
    AdvanceTime();
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window_, &fbw, &fbh);
    // A minimised window can have a framebuffer of zero size. Drawing is skipped then, but frames,
    // time and script actions go on.
    if (fbw > 0 && fbh > 0) DrawFrame(fbw, fbh);
    script_.AfterDrawing(frame_, *this);
    // Tested after the script's second pass, so its quit still gets the final snapshot and
    // screenshot, both taken before the swap.
    const bool last = quit_ || keys_.quit || glfwWindowShouldClose(window_) ||
                      (options_.frames > 0 && frame_ >= options_.frames);
    if (last) {
      if (!options_.snapshot.empty()) Snapshot(options_.snapshot);
      if (!options_.screenshot.empty()) Screenshot(options_.screenshot);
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
