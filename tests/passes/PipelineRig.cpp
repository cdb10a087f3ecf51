/*
 * Gives the pipeline tests a pretend host and an effect that records what it sees. SetUp makes the
 * GL context and a default host; AddEffect then builds effects, and Frame sends each one time,
 * beat, input and framebuffer. During ProcessFrame the effect's hooks note counts and GL bindings
 * in public fields, which a test reads afterwards beside the snapshots Frame took on either side.
 * Everything here needs ctx_ alive, so TearDown drops it last.
 */
#include "PipelineRig.h"

#include <cmath>

#include "media/Fixtures.h"
#include "params/Param.h"

namespace prig {

const char kPassThrough[] =
    "// as it comes, without generic inertia\n"
    "void main() { fragColor = texture( inputTexture, i_uv ); }\n";
const char kDisplaced[] = "void main() { fragColor = texture( inputTexture, i_uv ); }\n";
// The factor 1e-30 keeps the sum formally in use, where a plain 0 might let the compiler drop it,
// yet is far too small to show in the picture.
const char kProbe[] =
    "void main()\n"
    "{\n"
    "  vec2 p = i_uv / maxUV;\n"
    "  vec4 s = texture( maskField, p ) + texture( motionField, p ) + texture( physField, p )\n"
    "         + texture( preTex, p ) + texture( stateTex, p ) + texture( echoTex0, p )\n"
    "         + texture( echoTex1, p ) + texture( echoTex2, p ) + texture( echoTex3, p )\n"
    "         + vec4( fieldTexel, beatClock, echoAge.x + echoAge.y + echoAge.z + echoAge.w )\n"
    "         + vec4( resolution, stateTexel ) + vec4( preTexel, stateDt, float( echoCount ) );\n"
    "  fragColor = texture( inputTexture, i_uv ) + s * 1e-30;\n"
    "}\n";

namespace {
// Red of fxPre is uv.x, a ramp from left to right. fxState adds to what stateAt returns, 1 in red
// and stateDt in green, so a carried-over state would show in the numbers.
const char kPreAndState[] =
    "vec4 fxPre( vec2 uv ) { return vec4( uv, beatClock, resolution.x ); }\n"
    "vec4 fxState( vec2 uv ) { return stateAt( uv ) + vec4( 1.0, stateDt, float( stateIter ), 0.0 ); }\n";
}  // namespace

TestEffect::TestEffect(const EffectSetup& s) {
  if (s.pre) EnablePre(0.5f, 1036800.0, s.preRedOnly ? PreChannels::kRed : PreChannels::kAll);
  if (s.state) EnableState(s.stateScale, s.stateIterations);
  if (s.history > 0) EnableHistory(s.history, s.historyScale, s.historyInterval);
  if (s.delayParam) AppendParam(ffglqs::ParamRange::Create("Delay", s.delay, {0.0f, 2.0f}));
  if (s.ownMotion) AppendParam(ffglqs::ParamRange::Create("Motion_Sens", 0.5f, {0.0f, 1.0f}));
  std::string source = s.source;
  // Either flag appends both functions, so a test's own source must not define fxPre or fxState
  // when pre or state is on.
  if (s.pre || s.state) source += kPreAndState;
  SetupEffect(source, s.studio3D ? 1 : 0, 0, s.subject);
}

// The position in Params() doubles as the parameter index. A value that SetParamFloat turns down
// also gives false.
bool TestEffect::Set(std::string_view name, float value) {
  const auto& params = Params();
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i]->Name() == name) return SetParamFloat(FFUInt32(i), value) == kFFSuccess;
  }
  return false;
}

passes::FramePipeline& TestEffect::Pipe() {
  auto* p = dynamic_cast<passes::FramePipeline*>(Pipeline());
  EXPECT_NE(p, nullptr);
  return *p;
}

void TestEffect::OnFieldsReady() {
  ++fieldsReady;
  glGetIntegerv(GL_VIEWPORT, viewportAtFieldsReady.data());
  // Compared with the count taken before the main draw: equal numbers mean the cache gained no
  // entry in between.
  programsAtFieldsReady = ProgramCache::EntryCount();
}

void TestEffect::OnBeforeMainDraw() {
  ++beforeMain;
  glGetIntegerv(GL_CURRENT_PROGRAM, &programAtBeforeMain);
  programsAtMain = ProgramCache::EntryCount();
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  // GL reports the 2D binding of the active unit alone, so each unit is made active in turn. The
  // earlier one is put back afterwards, so that looking does not alter the draw that follows.
  for (GLuint u = 0; u < 16; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texturesAtMain[u]);
  }
  glActiveTexture(GLenum(active));
  glGetIntegerv(GL_VIEWPORT, viewportAtMain.data());
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebufferAtMain);
}

void TestEffect::OnAfterMainDraw() { ++afterMain; }

void PipelineRig::SetUp() {
  std::string why;
  ctx_ = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx_) << why;
  MakeHost(32, 18);
}

void PipelineRig::TearDown() {
  // googletest calls TearDown even after a fatal failure in SetUp, and then there may be no
  // context.
  if (!ctx_) return;
  // This includes effects a test has already passed to TearDownEffect, so GLTeardown must bear a
  // second call.
  for (auto& fx : effects_) fx->GLTeardown();
  effects_.clear();
  input_.reset();
  output_.reset();
  // Read after the GL objects are released, so errors raised by the release count too.
  for (const std::string& e : Errors()) ADD_FAILURE() << "GL: " << e;
  EXPECT_EQ(PoolEntryCount(), 0u) << "pooled targets outlived their users";
  ctx_.reset();
}

TestEffect& PipelineRig::AddEffect(const EffectSetup& setup, unsigned w, unsigned h) {
  // The vector holds pointers, so references handed out earlier stay valid when it grows.
  effects_.push_back(std::make_unique<TestEffect>(setup));
  TestEffect& fx = *effects_.back();
  EXPECT_EQ(fx.GLSetup(FFGLViewportStruct{0, 0, w, h}), kFFSuccess);
  return fx;
}

void PipelineRig::TearDownEffect(TestEffect& fx) { fx.GLTeardown(); }

void PipelineRig::MakeHost(int width, int height, int hw, int hh, int ow, int oh,
                           std::array<std::uint8_t, 4> padding) {
  input_ = harness::InputTexture::Create(width, height, hw, hh, padding);
  // Each output side of 0 falls back to the picture's. A larger output, such as 48 x 32 for a 32 x
  // 18 picture, leaves room for a viewport with an offset.
  output_ = harness::HostFramebuffer::Create(ow > 0 ? ow : width, oh > 0 ? oh : height);
  ASSERT_TRUE(input_ && output_);
  input_->Upload(Flat(width, height, 0.2, 0.4, 0.6, 1.0));
}

FFResult PipelineRig::Frame(FXBase& fx, double hostTime, float barPhase,
                            const std::array<GLint, 4>* viewport) {
  fx.SetHostTime(hostTime);
  fx.SetBeat(120.0f, barPhase);
  output_->Bind();
  output_->Clear(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
  if (viewport) glViewport((*viewport)[0], (*viewport)[1], (*viewport)[2], (*viewport)[3]);
  FFGLTextureStruct record = input_->Record();
  FFGLTextureStruct* records[1] = {&record};
  ProcessOpenGLStruct frame{inputMissing_ ? 0u : 1u, records, output_->Framebuffer()};
  glActiveTexture(GL_TEXTURE0 + GLenum(hostUnit_));
  // Taken after the host's own binding, clearing, viewport and unit choice, so that only what
  // ProcessFrame changes counts as a difference.
  before_ = harness::GlStateSnapshot::Capture();
  const FFResult r = fx.ProcessFrame(frame);
  after_ = harness::GlStateSnapshot::Capture();
  return r;
}

harness::FloatImage PipelineRig::ReadFloat(const RenderTarget& t) const {
  return harness::ReadTextureFloat(t.TextureName(), int(t.Width()), int(t.Height()));
}

std::array<float, 4> PipelineRig::UniformOf(GLuint program, const char* name, int components) {
  std::array<float, 4> v{};
  const GLint loc = glGetUniformLocation(program, name);
  EXPECT_GE(loc, 0) << name;
  // A uniform the compiler removed has no location: the test fails but goes on, with zeros.
  if (loc < 0) return v;
  if (components == 0) {  // an integer
    GLint i = 0;
    glGetUniformiv(program, loc, &i);
    v[0] = float(i);
  } else {
    // GL writes as many floats as the uniform's type has, whatever components says, so the name
    // must be no larger than a vec4. Unfilled places stay 0.
    glGetUniformfv(program, loc, v.data());
  }
  return v;
}

std::array<float, 4> PipelineRig::MainUniform(TestEffect& fx, const char* name,
                                              int components) const {
  return UniformOf(fx.MainProgram().ProgramName(), name, components);
}

std::vector<std::string> PipelineRig::Errors() {
  std::vector<std::string> out;
  for (std::string& e : ctx_->TakeErrors()) {
    if (e.find(": warning: ") == std::string::npos) out.push_back(std::move(e));
  }
  return out;
}

harness::Image Flat(int width, int height, double r, double g, double b, double a) {
  return harness::SolidColor(width, height, r, g, b, a);
}

harness::Image Disc(int width, int height, double cx, double cy, double r) {
  harness::Image img(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // Coverage falls from 1 to 0 over one pixel across the rim. With r = 4, a pixel centre at
      // distance 3.5 gives 255, at 4 gives 128 and at 4.5 gives 0.
      const double a = std::fmin(std::fmax(r - d + 0.5, 0.0), 1.0);
      const auto v = std::uint8_t(std::lround(a * 255.0));
      std::uint8_t* p = img.At(x, y);
      p[0] = p[1] = p[2] = p[3] = v;
    }
  }
  return img;
}

}  // namespace prig
