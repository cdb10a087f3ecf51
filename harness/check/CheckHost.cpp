/*
 * Plays the host to a loaded plug-in and judges what each watched call leaves behind. Create makes
 * the framebuffer and input texture, then instantiates; Frame fills both, sends time and beat,
 * asks for a frame and reads the pixels back; Release deinstantiates. These calls all pass through
 * Watch, which resets the GL state, takes a snapshot on either side of the call and files errors
 * and changes in the caller's Tally, if there is one. Frame adds its pixel findings to that Tally,
 * and Tally::Report turns the sums into results. The context from MakeContext is reached through a
 * file-level pointer, so it must outlive the hosts.
 */
#include "CheckHost.h"

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>

#include "media/Fixtures.h"
#include "media/ImageIo.h"

namespace qscheck {

namespace {

constexpr int kMargin = 4;  // host framebuffer pixels right of and above the viewport
constexpr std::array<std::uint8_t, 4> kMarker{0, 96, 96, 255};  // what the host had there
constexpr std::array<std::uint8_t, 4> kPadding{255, 128, 0, 255};  // the input texture beyond the picture

// Borrowed, not owned: MakeContext points it at the newest context, whose owner must keep it alive
// until the last host is gone, since even a host's destructor takes errors through it.
harness::GlContext* gContext = nullptr;

// Taking also forgets: a second call right after the first finds nothing old. Without a context of
// ours the loop empties GL's own error flags, of which several can be set at once.
std::vector<std::string> TakeErrors() {
  if (gContext) return gContext->TakeErrors();
  std::vector<std::string> out;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) out.push_back("GL error " + std::to_string(e));
  return out;
}

// The ranges allow for rounding in the framebuffer. Red and blue of at least 250 over an alpha of
// at most 136 cannot occur in a premultiplied picture, so a valid pixel is not mistaken for an
// unwritten one.
bool IsSentinel(const std::uint8_t* p) { return p[0] >= 250 && p[1] <= 5 && p[2] >= 250 && p[3] >= 120 && p[3] <= 136; }
bool IsMarker(const std::uint8_t* p) { return std::equal(kMarker.begin(), kMarker.end(), p); }

// Integer division repeats each source pixel in a factor by factor block: with factor 3, output
// columns 0 to 2 read source column 0 and column 3 reads column 1. The factor must be at least 1.
harness::Image NearestScaled(const harness::Image& src, int factor) {
  harness::Image out(src.width * factor, src.height * factor);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) std::copy_n(src.At(x / factor, y / factor), 4, out.At(x, y));
  return out;
}

}  // namespace

std::unique_ptr<harness::GlContext> MakeContext(std::string* why) {
  auto context = harness::GlContext::Create(why);
  // A failed creation stores null here, which sends TakeErrors back to glGetError.
  gContext = context.get();
  return context;
}

GroupPlugin OpenGroup(const CheckSettings& s, const char* firstCheck, bool withContext,
                      ChildReport* report) {
  std::string why;
  GroupPlugin g;
  g.plugin = harness::PluginLoader::Load(s.plugin, &why);
  if (g.plugin && withContext) g.context = MakeContext(&why);
  if (!g.plugin || (withContext && !g.context)) {
    // The caller has begun no check yet when this runs, so the failure is begun and filed here
    // under the group's first check; callers only have to test for a null plug-in and return.
    report->Begin(firstCheck);
    report->Result(firstCheck, Verdict::kFail, why);
    return {};
  }
  g.plugin->Initialise();
  return g;
}

std::string SaveShot(const std::string& reportDir, const std::string& name, const harness::Image& picture) {
  if (reportDir.empty() || picture.Empty()) return "";
  harness::Image shown = harness::Over(
      picture, harness::Checkerboard(picture.width, picture.height, std::max(2, picture.width / 16), {200, 200, 200},
                                     {140, 140, 140}));
  // The factor is rounded up to reach 160 pixels and capped at 32: a width of 16 gives 175 / 16 =
  // 10 and so 160, a width of 1 stops at 32. Wide pictures shrink instead, 640x360 becoming
  // 320x180, and widths from 160 to 320 stay as they are.
  if (shown.width < 160) shown = NearestScaled(shown, std::min(32, (160 + shown.width - 1) / shown.width));
  else if (shown.width > 320) shown = harness::Resized(shown, 320, std::max(1, shown.height * 320 / shown.width));
  const std::string file = "frames/" + name + ".png";
  if (!harness::WritePng((std::filesystem::path(reportDir) / file).string(), shown)) return "";
  return file;
}

void Tally::Entry::Fail(const std::string& why) {
  // The first failure's reason stays, and also replaces that of an earlier warning; later failures
  // only raise the count.
  if (++failures == 1 || verdict != Verdict::kFail) reason = why;
  verdict = Verdict::kFail;
}

void Tally::Entry::Warn(const std::string& why) {
  // A warning counts only on a clean entry, so it can neither soften a failure nor replace the
  // first warning.
  if (verdict == Verdict::kPass) {
    verdict = Verdict::kWarn;
    reason = why;
  }
}

void Tally::Report(ChildReport* report) const {
  auto one = [&](const char* name, const Entry& e, const std::string& ok) {
    std::string reason = e.reason;
    // The reason already tells of one failure, so only the rest are counted: three failures read
    // "(and 2 more calls)".
    if (e.failures > 1) reason += " (and " + std::to_string(e.failures - 1) + " more calls)";
    report->Result(name, e.verdict, e.verdict == Verdict::kPass ? ok : reason);
    for (const FrameShot& f : e.frames) report->Frame(name, f.label, f.file);
  };
  const std::string counted = std::to_string(calls) + " calls, " + std::to_string(frames) + " of them frames";
  one("gl-errors", errors, "no GL error after " + counted);
  one("gl-state", state, "GL state as the host left it after " + counted);
  one("outside-viewport", outside, "nothing drawn outside the viewport in " + std::to_string(frames) + " frames");
  one("premultiplied", premultiplied, "every pixel of " + std::to_string(frames) + " frames valid premultiplied");
  one("viewport-written", written, "every viewport pixel of " + std::to_string(frames) + " frames written");
}

std::unique_ptr<CheckHost> CheckHost::Create(const harness::PluginLoader& plugin, int width, int height,
                                             std::string* why, Tally* tally, ChildReport* report) {
  std::unique_ptr<CheckHost> self(new CheckHost());
  self->plugin_ = &plugin;
  self->width_ = width;
  self->height_ = height;
  self->tally_ = tally;
  self->report_ = report;
  // The target has to exist before the first Watch, because ResetHostState binds it for the
  // instantiating call.
  self->PrepareTarget(0, 0, true);
  if (!self->target_ || !self->input_) return *why = "cannot make the host's textures", nullptr;
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
  FFInstanceID handle = nullptr;
  self->Watch("code 18 (instantiate)", [&] {
    const FFResult r = plugin.CallWithPointer(ffcode::kInstantiateGL, &viewport);
    // The answer is an integer that carries the instance pointer. Both the failure value and zero
    // end up as a null handle and count as a refusal.
    handle = r == kFFFail ? nullptr : reinterpret_cast<FFInstanceID>(static_cast<std::uintptr_t>(r));
    return r;
  });
  if (!handle) {
    *why = "code 18 (instantiate) at " + std::to_string(width) + "x" + std::to_string(height) + " answered failure";
    return nullptr;
  }
  // Set only after success: a host dropped on the way out above has no instance, so its destructor
  // sends no deinstantiate call.
  self->instance_ = handle;
  return self;
}

CheckHost::~CheckHost() {
  // The instance goes first, because its last call is still watched with the host's framebuffer
  // bound.
  Release();
  input_.reset();
  target_.reset();
}

FFResult CheckHost::Release() {
  if (!instance_) return kFFSuccess;
  const FFInstanceID handle = instance_;
  // Cleared before the call, so a second Release, or the destructor after an explicit one, returns
  // success without touching the handle again.
  instance_ = nullptr;
  return Watch("code 19 (deinstantiate)", [&] { return plugin_->Deinstantiate(handle); });
}

void CheckHost::DrainErrors() { TakeErrors(); }

void CheckHost::PrepareTarget(int x, int y, bool padded) {
  // The margin lies right of and above the viewport: 320x180 at corner (10, 6) needs a 334x190
  // framebuffer. Target and texture are remade only when their size or padding changes, so
  // repeated frames reuse them.
  const int w = x + width_ + kMargin, h = y + height_ + kMargin;
  if (!target_ || targetW_ != w || targetH_ != h) {
    target_ = harness::HostFramebuffer::Create(w, h);
    targetW_ = w;
    targetH_ = h;
  }
  if (!input_ || input_->Width() != width_ || input_->Height() != height_ || padded_ != padded)
    input_ = padded ? harness::InputTexture::Create(width_, height_, 0, 0, kPadding)
                    : harness::InputTexture::Create(width_, height_, width_, height_);
  padded_ = padded;
  viewportX_ = x;
  viewportY_ = y;
}

// What a host promises at every call: its framebuffer bound with the
// viewport set, and everything else at the GL's defaults.
void CheckHost::ResetHostState() const {
  if (target_) glBindFramebuffer(GL_FRAMEBUFFER, target_->Framebuffer());
  glViewport(viewportX_, viewportY_, width_, height_);
  // Counts down so that unit 0 is the one left active.
  for (int unit = harness::kSnapshotTextureUnits - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE}) glDisable(cap);
  glBlendFunc(GL_ONE, GL_ZERO);
  glBlendEquation(GL_FUNC_ADD);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

FFResult CheckHost::Watch(const std::string& what, const std::function<FFResult()> & call) {
  ResetHostState();
  // Drops whatever earlier code or the reset raised, so that errors found after the call belong to
  // the call.
  TakeErrors();
  const harness::GlStateSnapshot before = harness::GlStateSnapshot::Capture();
  const FFResult result = call();
  const harness::GlStateSnapshot after = harness::GlStateSnapshot::Capture();
  const std::vector<std::string> errors = TakeErrors();
  // Without a tally the call still gets the reset state, but nothing is judged.
  if (!tally_) return result;
  ++tally_->calls;
  const std::string where = what + (report_ && !report_->CurrentStep().empty() ? " (" + report_->CurrentStep() + ")" : "");
  if (!errors.empty()) tally_->errors.Fail("after " + where + ": " + errors.front());
  harness::StateExpectations allowed;
  // Every unit is allowed here, so a changed active unit does not fail the state check; the
  // comparison further down turns it into a warning instead.
  for (int u = 0; u < 32; ++u) allowed.activeUnitMayBecome.push_back(u);
  const std::string changes = harness::DescribeStateChanges(before, after, allowed);
  if (!changes.empty()) tally_->state.Fail("after " + where + ": " + changes.substr(0, changes.find('\n')) +
                                           (std::count(changes.begin(), changes.end(), '\n') > 1 ? ", and more" : ""));
  else if (after.activeTexture != before.activeTexture)
    tally_->state.Warn("after " + where + ": active texture unit " + std::to_string(before.activeTexture) + " -> " +
                       std::to_string(after.activeTexture) +
                       " (harmless to hosts that choose a unit before they bind)");
  return result;
}

FFResult CheckHost::Resize(int width, int height) {
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
  // The host's side changes before the call, so the plug-in is told the new size with a
  // framebuffer and viewport of that size already in place. The sizes stay changed even if the
  // call fails.
  width_ = width;
  height_ = height;
  PrepareTarget(0, 0, padded_);
  return Watch("code 23 (resize) to " + std::to_string(width) + "x" + std::to_string(height),
               [&] { return plugin_->Resize(instance_, viewport); });
}

std::string CheckHost::SaveMarked(const harness::Image& full, const std::vector<std::array<int, 2>>& bad,
                                  const char* kind) {
  if (!tally_ || tally_->reportDir.empty()) return "";
  // Scaled up first, so that a single pixel and the viewport's edge show.
  const int f = std::clamp(320 / std::max(1, full.width), 1, 16);
  // The factor follows the framebuffer's width: 20 pixels give 320 / 20 = 16, while 324 give 0,
  // which the clamp lifts to 1.
  harness::Image shown = NearestScaled(
      harness::Over(full, harness::Checkerboard(full.width, full.height, 4, {200, 200, 200}, {140, 140, 140})), f);
  // Clips to the picture, since rings around pixels near the border reach beyond it.
  auto paint = [&](int x, int y, std::array<std::uint8_t, 4> c) {
    if (x >= 0 && y >= 0 && x < shown.width && y < shown.height) std::copy_n(c.data(), 4, shown.At(x, y));
  };
  // The viewport's outline in cyan, on the edge pixels' outer side.
  const int top = (targetH_ - viewportY_ - height_) * f, left = viewportX_ * f;
  // Both are inclusive, hence the minus one: a 16 pixel viewport at x 0 with factor 16 spans
  // columns 0 to 255.
  const int right = (viewportX_ + width_) * f - 1, bottom = top + height_ * f - 1;
  for (int x = left; x <= right; ++x) paint(x, top, {0, 255, 255, 255}), paint(x, bottom, {0, 255, 255, 255});
  for (int y = top; y <= bottom; ++y) paint(left, y, {0, 255, 255, 255}), paint(right, y, {0, 255, 255, 255});
  // Each offending pixel in red; a few of them ringed as well.
  for (const auto& p : bad)
    for (int y = 0; y < f; ++y)
      for (int x = 0; x < f; ++x) paint(p[0] * f + x, p[1] * f + y, {255, 0, 0, 255});
  // Rings are left out above 32 pixels, where they would bury the picture. Each is a square whose
  // sides lie 2f + 2 from the pixel's centre, 34 for a factor of 16.
  if (bad.size() <= 32)
    for (const auto& p : bad) {
      const int r = 2 * f + 2, cx = p[0] * f + f / 2, cy = p[1] * f + f / 2;
      for (int d = -r; d <= r; ++d)
        for (auto [x, y] : {std::pair{cx + d, cy - r}, {cx + d, cy + r}, {cx - r, cy + d}, {cx + r, cy + d}})
          paint(x, y, {255, 0, 0, 255});
    }
  // Shared by all hosts in the process, so repeated shots of one check and kind get different
  // names.
  static int counter = 0;
  const std::string name = check_ + "-" + kind + "-" + std::to_string(++counter);
  return SaveShot(tally_->reportDir, name, shown);
}

FrameOutcome CheckHost::Frame(double hostTime, const FrameOptions& options) {
  FrameOutcome out;
  PrepareTarget(options.viewportX, options.viewportY, options.padded);
  out.input = options.picture ? *options.picture : harness::Performer(width_, height_, hostTime);
  input_->Upload(out.input);
  // The host's framebuffer: its own colour around the viewport, and inside
  // a colour no valid frame can leave, so unwritten pixels show.
  target_->Clear(kMarker[0] / 255.0f, kMarker[1] / 255.0f, kMarker[2] / 255.0f, 1.0f);
  target_->Bind();
  // glClear ignores the viewport, so the scissor box is what keeps the marker colour in the
  // margin.
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewportX_, viewportY_, width_, height_);
  const auto& s = harness::kUnwrittenSentinel;
  glClearColor(s[0], s[1], s[2], s[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  if (options.sendTime) {
    // The answers to time and beat are not looked at, but both calls are counted and their errors
    // and state changes judged.
    Watch("code 20 (set time)", [&] { return plugin_->SetTime(instance_, hostTime); });
    Watch("code 38 (set beat)", [&] { return plugin_->SetBeat(instance_, 120.0f, 0.0f); });
  }
  out.status = Watch("code 17 (frame)",
                     [&] { return plugin_->ProcessFrame(instance_, input_->Record(), target_->Framebuffer()); });
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const harness::Image full = target_->Read();
  // GL counts the viewport's corner from the bottom and the image read back starts at the top row:
  // a 184 high target with a 180 high viewport at y 0 gives top = 4, just below the margin.
  const int top = targetH_ - viewportY_ - height_;
  out.viewport = harness::Image(width_, height_);
  for (int y = 0; y < height_; ++y)
    std::copy_n(full.At(viewportX_, top + y), static_cast<std::size_t>(width_) * 4, out.viewport.At(0, y));
  // An offset viewport's frame is compared by its own check.
  if (!tally_ || out.status != kFFSuccess || viewportX_ != 0 || viewportY_ != 0) return out;
  ++tally_->frames;
  const std::string where = std::to_string(width_) + "x" + std::to_string(height_) +
                            (report_ && !report_->CurrentStep().empty() ? " (" + report_->CurrentStep() + ")" : "");
  std::vector<std::array<int, 2>> invalid, unwritten, outside;
  for (int y = 0; y < full.height; ++y) {
    for (int x = 0; x < full.width; ++x) {
      const std::uint8_t* p = full.At(x, y);
      const bool inside = x >= viewportX_ && x < viewportX_ + width_ && y >= top && y < top + height_;
      if (!inside) {
        // The margin must match exactly; any other colour there means something was drawn over it.
        if (!IsMarker(p)) outside.push_back({x, y});
      } else if (IsSentinel(p)) {
        // Asked before the premultiplied test, which the sentinel would fail too, so an unwritten
        // pixel is filed under one check only.
        unwritten.push_back({x, y});
      } else if (p[0] > p[3] + 1 || p[1] > p[3] + 1 || p[2] > p[3] + 1) {
        // One step of slack allows for rounding: at alpha 128 a colour of 129 passes and 130 lands
        // here.
        invalid.push_back({x, y});
      }
    }
  }
  // However many pixels are bad, a frame adds one failure to the entry. Only the entry's first
  // offending frame is saved, so a plug-in that fails throughout does not fill the report with
  // pictures.
  auto judge = [&](Tally::Entry& e, const std::vector<std::array<int, 2>>& bad, const char* kind,
                   const std::string& what) {
    if (bad.empty()) return;
    const std::string first = "(" + std::to_string(bad.front()[0]) + ", " + std::to_string(bad.front()[1]) + ")";
    e.Fail("frame at " + where + ": " + std::to_string(bad.size()) + " " + what + ", the first at " + first);
    if (e.frames.empty()) {
      const std::string file = SaveMarked(full, bad, kind);
      if (!file.empty()) e.frames.push_back({"offending frame, " + where, file});
    }
  };
  judge(tally_->premultiplied, invalid, "invalid", "pixels with colour above alpha (not premultiplied)");
  judge(tally_->written, unwritten, "unwritten", "viewport pixels left unwritten");
  judge(tally_->outside, outside, "outside", "pixels drawn outside the viewport");
  return out;
}

}  // namespace qscheck
