// The framework object's GL life: setup, frames, release after a setup that
// stopped halfway, set-up again, and destruction without GL calls.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/FXBase.h"
#include "gl/GlContext.h"
#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "host/PlugMain.h"

namespace {

const char kSource[] = "void main() { fragColor = texture( inputTexture, i_uv ); }\n";
const FFGLViewportStruct kViewport{0, 0, 32, 18};

struct PlainEffect : FXBase {
  PlainEffect() { SetupEffect(kSource, 1, 8, 0); }
  using FXBase::SetPipeline;
};

// Builds part of its resources, then fails; counts releases.
struct HalfBuiltPipeline : FXPipeline {
  ShaderProgram program;
  RenderTarget target;
  GLuint builtProgram = 0, builtFramebuffer = 0;
  int releases = 0;
  bool Build(FXBase& fx) override {
    EXPECT_TRUE(target.CreateTarget(4, 4, GL_RGBA8));
    EXPECT_TRUE(program.Build(fx.VertexCode().c_str(), nullptr,
                              "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(0.25); }\n"));
    builtProgram = program.ProgramName();
    builtFramebuffer = target.FramebufferName();
    return false;
  }
  FFResult Run(FXBase&, const ProcessOpenGLStruct&) override { return kFFFail; }
  void Release(FXBase&) override {
    ++releases;
    program.FreeProgram();
    target.FreeTarget();
  }
};

// Shader compiler warnings arrive through the debug output too; the
// framework's programs read globals their main sets, which some compilers
// warn about. Only real errors count here.
void ExpectNoGlErrors(harness::GlContext& ctx) {
  for (const std::string& e : ctx.TakeErrors()) {
    if (e.find(": warning: ") == std::string::npos) ADD_FAILURE() << "GL: " << e;
  }
}

TEST(FrameworkLifeCycle, FailedSetupReleasesWhatWasBuiltOnce) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  PlainEffect fx;
  auto owned = std::make_unique<HalfBuiltPipeline>();
  HalfBuiltPipeline* pipeline = owned.get();
  fx.SetPipeline(std::move(owned));

  EXPECT_EQ(fx.GLSetup(kViewport), kFFFail);
  EXPECT_EQ(pipeline->releases, 1);
  EXPECT_NE(pipeline->builtProgram, 0u);
  EXPECT_EQ(glIsProgram(pipeline->builtProgram), GL_FALSE);
  EXPECT_EQ(glIsFramebuffer(pipeline->builtFramebuffer), GL_FALSE);
  EXPECT_FALSE(fx.MainProgram().IsReady());
  EXPECT_EQ(fx.Quad().VertexArrayName(), 0u);

  // A second teardown finds nothing left to delete.
  EXPECT_EQ(fx.GLTeardown(), kFFSuccess);
  EXPECT_EQ(pipeline->releases, 2);
  ExpectNoGlErrors(*ctx);
}

// Swaps out the GL entry points that release objects, so that any call
// through them during the scope crashes the test instead of passing silently.
class NoGlDeletes {
 public:
  NoGlDeletes()
      : deleteProgram_(__glewDeleteProgram),
        deleteShader_(__glewDeleteShader),
        deleteFramebuffers_(__glewDeleteFramebuffers),
        deleteRenderbuffers_(__glewDeleteRenderbuffers),
        deleteVertexArrays_(__glewDeleteVertexArrays),
        deleteBuffers_(__glewDeleteBuffers),
        deleteQueries_(__glewDeleteQueries),
        isProgram_(__glewIsProgram),
        useProgram_(__glewUseProgram) {
    __glewDeleteProgram = nullptr;
    __glewDeleteShader = nullptr;
    __glewDeleteFramebuffers = nullptr;
    __glewDeleteRenderbuffers = nullptr;
    __glewDeleteVertexArrays = nullptr;
    __glewDeleteBuffers = nullptr;
    __glewDeleteQueries = nullptr;
    __glewIsProgram = nullptr;
    __glewUseProgram = nullptr;
  }
  ~NoGlDeletes() {
    __glewDeleteProgram = deleteProgram_;
    __glewDeleteShader = deleteShader_;
    __glewDeleteFramebuffers = deleteFramebuffers_;
    __glewDeleteRenderbuffers = deleteRenderbuffers_;
    __glewDeleteVertexArrays = deleteVertexArrays_;
    __glewDeleteBuffers = deleteBuffers_;
    __glewDeleteQueries = deleteQueries_;
    __glewIsProgram = isProgram_;
    __glewUseProgram = useProgram_;
  }

 private:
  PFNGLDELETEPROGRAMPROC deleteProgram_;
  PFNGLDELETESHADERPROC deleteShader_;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers_;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers_;
  PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays_;
  PFNGLDELETEBUFFERSPROC deleteBuffers_;
  PFNGLDELETEQUERIESPROC deleteQueries_;
  PFNGLISPROGRAMPROC isProgram_;
  PFNGLUSEPROGRAMPROC useProgram_;
};

TEST(FrameworkLifeCycle, DestroyingThePrototypeMakesNoGlCall) {
  EXPECT_EQ(plugMain(ffcode::kInitialise, MixedWord(0), nullptr), kFFSuccess);
  NoGlDeletes guard;
  EXPECT_EQ(plugMain(ffcode::kDeinitialise, MixedWord(0), nullptr), kFFSuccess);
}

// Renders a few frames through the real pipeline, releases, sets up again and
// renders again; destruction afterwards makes no GL call.
TEST(FrameworkLifeCycle, SetupAgainAfterReleaseAndDestroyWithoutGl) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  auto fx = std::make_unique<PlainEffect>();

  RenderTarget input, out;
  ASSERT_TRUE(input.CreateTarget(32, 18, GL_RGBA8));
  ASSERT_TRUE(out.CreateTarget(32, 18, GL_RGBA8));
  FFGLTextureStruct in = input.AsTextureRecord();
  FFGLTextureStruct* inputs[] = {&in};
  const ProcessOpenGLStruct frame{1, inputs, out.FramebufferName()};

  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(fx->GLSetup(kViewport), kFFSuccess) << "round " << round;
    for (int i = 0; i < 3; ++i) {
      glBindFramebuffer(GL_FRAMEBUFFER, out.FramebufferName());
      glViewport(0, 0, 32, 18);
      EXPECT_EQ(fx->ProcessFrame(frame), kFFSuccess) << "round " << round << " frame " << i;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(fx->GLTeardown(), kFFSuccess);
    ExpectNoGlErrors(*ctx);
  }
  {
    NoGlDeletes guard;
    fx.reset();
  }
  input.FreeTarget();
  out.FreeTarget();
  ExpectNoGlErrors(*ctx);
}

}  // namespace
