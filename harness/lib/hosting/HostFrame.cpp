/*
 * Plays the part of a host for one plug-in instance: it owns the input texture and the output
 * framebuffer, sets up the GL state, makes the frame call and reads pixels back. A frame runs in a
 * fixed order: time and beat, clear and bind, snapshot, frame call, snapshot, tidy-up. Pictures
 * hold their top row first while GL starts at the bottom, so rows are flipped on upload and again
 * on readback. Texture creation, uploads and readbacks put back the bindings they touch, whereas
 * HostFramebuffer::Bind and the frame steps change the context on purpose.
 */
#include "hosting/HostFrame.h"

#include <GL/glew.h>

#include <algorithm>

namespace harness {

namespace {

// Saves and restores the framebuffer bindings around a readback.
struct SavedFramebuffers {
  // Draw and read are kept apart because they can name different framebuffers. The pack alignment
  // is kept as well, since ReadTexture changes it.
  GLint draw = 0, read = 0, packAlignment = 0;
  SavedFramebuffers() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  }
  ~SavedFramebuffers() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  }
};

// Swaps rows in place from the outside in. With a height of 5, rows 0 and 1 trade with 4 and 3,
// and row 2 stays put. The row length counts channel values, not bytes, so it serves byte and
// float pictures alike.
template <typename Picture>
void FlipRows(Picture& p) {
  const std::size_t row = static_cast<std::size_t>(p.width) * 4;
  for (int y = 0; y < p.height / 2; ++y)
    std::swap_ranges(p.rgba.begin() + y * row, p.rgba.begin() + (y + 1) * row,
                     p.rgba.begin() + (p.height - 1 - y) * row);
}

// The type must match the element type of the picture's rgba, because glReadPixels writes into
// that storage directly. The texture is read through level 0 of a temporary framebuffer, and the
// saved bindings come back when the function returns.
template <typename Picture>
Picture ReadTexture(unsigned texture, int width, int height, GLenum type) {
  Picture out(width, height);
  SavedFramebuffers saved;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // Rows must be packed without gaps to match the picture. A 5-pixel RGBA8 row is 20 bytes, which
  // an alignment of 8 would pad to 24, running past the end of the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, type, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  FlipRows(out);
  return out;
}

}  // namespace

// Doubles from 1 until n is reached: 36 gives 64, 64 stays 64, and zero or a negative n gives 1.
// It holds for n up to 2^30, the largest power of two an int can carry.
int NextPowerOfTwo(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

Image ReadTextureRgba8(unsigned texture, int width, int height) {
  return ReadTexture<Image>(texture, width, height, GL_UNSIGNED_BYTE);
}

FloatImage ReadTextureFloat(unsigned texture, int width, int height) {
  return ReadTexture<FloatImage>(texture, width, height, GL_FLOAT);
}

// --- input texture ------------------------------------------------------------------

std::unique_ptr<InputTexture> InputTexture::Create(int width, int height, int hardwareWidth,
                                                   int hardwareHeight, std::array<std::uint8_t, 4> padding) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<InputTexture> self(new InputTexture());
  self->width_ = width;
  self->height_ = height;
  // A requested size is never allowed below the picture: width 64 with hardware width 50 becomes
  // 64. With no request, a height of 36 becomes 64.
  self->hardwareWidth_ = hardwareWidth > 0 ? std::max(hardwareWidth, width) : NextPowerOfTwo(width);
  self->hardwareHeight_ = hardwareHeight > 0 ? std::max(hardwareHeight, height) : NextPowerOfTwo(height);

  // The cast comes first so the whole product is computed in size_t rather than int.
  std::vector<std::uint8_t> fill(static_cast<std::size_t>(self->hardwareWidth_) * self->hardwareHeight_ * 4);
  for (std::size_t i = 0; i < fill.size(); i += 4) std::copy(padding.begin(), padding.end(), fill.begin() + i);

  // Only the active unit's 2D binding is disturbed here, and it is restored below together with
  // the unpack alignment.
  GLint previous = 0, unpack = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glGenTextures(1, &self->texture_);
  glBindTexture(GL_TEXTURE_2D, self->texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, self->hardwareWidth_, self->hardwareHeight_, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, fill.data());
  // GL's default minifying filter expects mipmaps. With only level 0 defined, the texture would be
  // incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return self;
}

InputTexture::~InputTexture() { glDeleteTextures(1, &texture_); }

// Flips a copy, so the caller's picture stays as it was, and a size mismatch is refused before any
// GL call.
bool InputTexture::Upload(const Image& picture) {
  if (picture.width != width_ || picture.height != height_) return false;
  // GL rows start at the bottom; the picture's last row goes first.
  Image flipped = picture;
  FlipRows(flipped);
  GLint previous = 0, unpack = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Replaces just the lower-left picture area, so the padding written by Create survives every
  // upload.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.rgba.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return true;
}

// Carries both sizes so the receiver can work out where the picture ends: 64x36 in a 64x64 texture
// reaches 36/64 = 0.5625 of the height.
FFGLTextureStruct InputTexture::Record() const {
  FFGLTextureStruct r{};
  r.Width = static_cast<FFUInt32>(width_);
  r.Height = static_cast<FFUInt32>(height_);
  r.HardwareWidth = static_cast<FFUInt32>(hardwareWidth_);
  r.HardwareHeight = static_cast<FFUInt32>(hardwareHeight_);
  r.Handle = texture_;
  return r;
}

// --- host framebuffer --------------------------------------------------------------

std::unique_ptr<HostFramebuffer> HostFramebuffer::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<HostFramebuffer> self(new HostFramebuffer());
  self->width_ = width;
  self->height_ = height;
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  glGenTextures(1, &self->texture_);
  glBindTexture(GL_TEXTURE_2D, self->texture_);
  // Allocates storage without filling it, so the content is undefined until the first Clear or
  // draw.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

  // Declared after self, so on the failing return the old bindings come back first and the
  // half-made framebuffer and texture are deleted after that.
  SavedFramebuffers saved;
  glGenFramebuffers(1, &self->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, self->fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, self->texture_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return nullptr;
  return self;
}

HostFramebuffer::~HostFramebuffer() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &texture_);
}

// Stays bound on return; the frame call depends on that, so nothing is saved here.
void HostFramebuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

// Puts the framebuffer bindings back but leaves the GL clear colour changed. Render takes its
// first snapshot after this, so the change is not blamed on the plug-in.
void HostFramebuffer::Clear(float r, float g, float b, float a) const {
  SavedFramebuffers saved;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

Image HostFramebuffer::Read() const { return ReadTextureRgba8(texture_, width_, height_); }

// --- frame host ----------------------------------------------------------------------

std::unique_ptr<FrameHost> FrameHost::Create(const PluginLoader& plugin, const FrameHostOptions& options,
                                             std::string* whyNot) {
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    return std::unique_ptr<FrameHost>();
  };
  // On a failing return the destructor runs on a half-built object, which is why it has to cope
  // with a missing instance and with names that are still 0.
  std::unique_ptr<FrameHost> self(new FrameHost());
  self->options_ = options;
  self->input_ = InputTexture::Create(options.width, options.height, options.hardwareWidth,
                                      options.hardwareHeight, options.inputPadding);
  self->output_ = HostFramebuffer::Create(options.width, options.height);
  if (!self->input_ || !self->output_) return fail("cannot create the host textures");
  // Hosts instantiate with their framebuffer bound and its viewport set.
  self->output_->Bind();
  std::string why;
  self->instance_ = PluginInstance::Create(plugin, static_cast<FFUInt32>(options.width),
                                           static_cast<FFUInt32>(options.height), &why);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!self->instance_) return fail(why);
  if (options.busyHostState) {
    glGenVertexArrays(1, &self->busyVertexArray_);
    glGenTextures(1, &self->busyTexture_);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, self->busyTexture_);
    const std::uint8_t texel[4] = {255, 0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  }
  return self;
}

// Members are destroyed in reverse order of declaration, which would take output_ and input_
// before instance_, so the instance is reset by hand first.
FrameHost::~FrameHost() {
  instance_.reset();  // deinstantiate while our textures still exist
  if (busyVertexArray_) glDeleteVertexArrays(1, &busyVertexArray_);
  if (busyTexture_) glDeleteTextures(1, &busyTexture_);
}

void FrameHost::SendTime(double hostTime, float bpm, float barPhase) {
  const PluginLoader& plugin = instance_->Plugin();
  plugin.SetTime(instance_->Handle(), hostTime);
  plugin.SetBeat(instance_->Handle(), bpm, barPhase);
}

// Clear comes before Bind because it restores the earlier bindings, which would undo the Bind.
void FrameHost::BindHostFramebuffer() {
  const auto& c = options_.clearColor;
  output_->Clear(c[0], c[1], c[2], c[3]);
  output_->Bind();
  if (options_.busyHostState) {
    glBindVertexArray(busyVertexArray_);
    for (int unit = kSnapshotTextureUnits - 1; unit >= 0; --unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, busyTexture_);
    }
  }
  // Set last, since the loop above moves the active unit and would otherwise leave it on 0.
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(options_.activeUnit));
}

// Expects BindHostFramebuffer to have run. The framebuffer's name is passed along with the input
// record, so the plug-in is told which target is the host's.
FFResult FrameHost::ProcessFrame() {
  return instance_->Plugin().ProcessFrame(instance_->Handle(), input_->Record(), output_->Framebuffer());
}

FFResult FrameHost::Render(double hostTime, float bpm, float barPhase) {
  SendTime(hostTime, bpm, barPhase);
  BindHostFramebuffer();
  // Taken after the host's own set-up, so only what the frame call changes can show up as a
  // difference.
  before_ = GlStateSnapshot::Capture();
  const FFResult result = ProcessFrame();
  // Has to come before the tidy-up, whose unbinding would hide what the frame left behind.
  after_ = GlStateSnapshot::Capture();

  // Leave the context tidy for whatever the test does next.
  glBindVertexArray(0);
  // Counts down so that unit 0 is the active one at the end.
  for (int unit = kSnapshotTextureUnits - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return result;
}

}  // namespace harness
