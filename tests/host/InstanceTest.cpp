// Instances made by the entry point in a real GL context, and the library's
// exported symbol table.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "gl/GlContext.h"
#include "host/FFGLPlugin.h"
#include "host/PlugMain.h"
#include "support/Targets.h"

namespace {

// Wraps a pointer payload for plugMain. Codes that take a number or nothing go to plugMain
// directly through MixedUInt or MixedWord.
FFResult Call(FFUInt32 code, const void* p, FFInstanceID inst = nullptr) {
  return plugMain(code, MixedPointer(p), inst);
}

TEST(Instance, LivesFromInstantiateThroughFramesToDeinstantiate) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;

  // Input: a small texture; output: an offscreen framebuffer.
  RenderTarget in = testkit::MakeTarget(16, 16, GL_RGBA8);
  RenderTarget out = testkit::MakeTarget(16, 16, GL_RGBA8);
  const GLuint tex = in.TextureName(), fbo = out.FramebufferName();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, 16, 16);

  FFGLViewportStruct vp{0, 0, 16, 16};
  // On success the result carries the instance's address as an integer, so kFFFail and 0 must both
  // be ruled out before the cast below turns it into a pointer.
  const FFResult handle = Call(ffcode::kInstantiateGL, &vp);
  ASSERT_NE(handle, kFFFail);
  ASSERT_NE(handle, 0u);
  auto* inst = reinterpret_cast<CFFGLPlugin*>(static_cast<std::uintptr_t>(handle));
  EXPECT_EQ(inst->Viewport().width, 16u);

  // Every default was written into the instance.
  const auto count = static_cast<FFUInt32>(plugMain(ffcode::kGetNumParameters, MixedWord(0), nullptr));
  // Both results arrive as raw words and are read back through float32, so the comparison is
  // between floats and must match exactly.
  for (FFUInt32 i = 0; i < count; ++i) {
    FFMixed d;
    d.word = plugMain(ffcode::kGetParameterDefault, MixedUInt(i), nullptr);
    FFMixed v;
    v.word = plugMain(ffcode::kGetParameter, MixedUInt(i), inst);
    EXPECT_EQ(v.float32, d.float32) << "parameter " << i;
  }

  FFGLTextureStruct input{16, 16, 16, 16, tex};
  FFGLTextureStruct* inputs[] = {&input};
  ProcessOpenGLStruct frame{1, inputs, fbo};
  // An instance counts as connected only once a frame with an input has been processed, so the
  // flag is checked on both sides of the first frame.
  EXPECT_FALSE(inst->IsConnected());
  EXPECT_EQ(Call(ffcode::kProcessOpenGL, &frame, inst), kFFSuccess);
  EXPECT_TRUE(inst->IsConnected());

  // A frame without a usable input must fail: first with a count of 0 and no array, then with a
  // count of 1 whose only entry is null.
  ProcessOpenGLStruct noInput{0, nullptr, fbo};
  EXPECT_EQ(Call(ffcode::kProcessOpenGL, &noInput, inst), kFFFail);
  FFGLTextureStruct* nullInput[] = {nullptr};
  ProcessOpenGLStruct nullFirst{1, nullInput, fbo};
  EXPECT_EQ(Call(ffcode::kProcessOpenGL, &nullFirst, inst), kFFFail);

  // Deinstantiation runs while the context still exists, and inst must not be used after it. GL
  // errors are collected afterwards, so those raised during teardown fail the test too.
  EXPECT_EQ(plugMain(ffcode::kDeinstantiateGL, MixedWord(0), inst), kFFSuccess);
  for (const std::string& e : ctx->TakeErrors()) ADD_FAILURE() << e;

  in.FreeTarget();
  out.FreeTarget();
}

TEST(Library, ExportsOnlyTheTwoEntryPoints) {
#ifdef _WIN32
  GTEST_SKIP() << "reads the ELF dynamic symbol table";
#endif
  const std::string command = std::string("nm -D --defined-only --extern-only ") + QS_PLUGIN_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // An nm line ends in the symbol name, after the address and the type letter, so the text
    // behind the last space is kept.
    const auto space = s.find_last_of(' ');
    if (space != std::string::npos) s = s.substr(space + 1);
    if (!s.empty()) symbols.insert(s);
  }
  // A non-zero status means nm itself failed, and the set would then say nothing about the
  // library.
  ASSERT_EQ(pclose(pipe), 0);
  // Comparing whole sets catches a missing entry point as well as an extra export.
  EXPECT_EQ(symbols, (std::set<std::string>{"plugMain", "SetLogCallback"}));
}

}  // namespace
