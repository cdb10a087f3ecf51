#pragma once
// An FFGL instance drawn as one fragment shader over the viewport: owns the
// parameter objects, assembles and builds the main program, keeps the clock
// and sends the standard and parameter uniforms every frame.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glbase/PluginClock.h"
#include "glbase/ScreenQuad.h"
#include "glbase/ShaderProgram.h"
#include "host/FFGLPlugin.h"
#include "params/Param.h"

namespace ffglqs {

// Library snippets the fragment assembly can append, by identifier.
enum Snippet : int { kSnippetRandom = 0, kSnippetMap = 1, kSnippetSimplex = 2 };

class Plugin : public CFFGLPlugin {
 public:
  explicit Plugin(bool supportTopLeftTextureOrientation = false);
  ~Plugin() override;

  FFResult GLSetup(const FFGLViewportStruct& viewport) override;
  FFResult GLTeardown() override;
  FFMixed ParamDisplayText(FFUInt32 index) override;
  FFResult SetParamFloat(FFUInt32 index, float value) override;
  FFResult SetParamText(FFUInt32 index, const char* text) override;
  float ParamFloat(FFUInt32 index) override;
  FFMixed ParamTextValue(FFUInt32 index) override;
  FFResult ProcessFrame(const ProcessOpenGLStruct& frame) override;
  void SetAudioRate(FFUInt32 rate) override;

  // --- appended to the instance interface ---
  virtual FFResult OnGLReady();
  virtual void BeforeDraw();
  virtual FFResult DrawFrame(const ProcessOpenGLStruct& frame);
  virtual void OnGLRelease();

  void IncludeSnippet(int identifier);
  void SendStandardUniforms(ShaderProgram& program);
  void SendParamUniforms(ShaderProgram& program);

  // Each append gives the parameter the next host index.
  void AppendParam(const std::shared_ptr<ParamRange>& param);
  void AppendParam(const std::shared_ptr<ParamOption>& param);
  void AppendParam(const std::shared_ptr<Param>& param);
  // First parameter with exactly this registered name; empty when none.
  std::shared_ptr<Param> FindParam(std::string_view name) const;
  const ParamList& Params() const { return params_; }

  // Header + parameter declarations + included snippets + code.
  std::string AssembleFragmentCode(const std::string& code) const;

  const std::string& FragmentCode() const { return fragmentCode_; }
  const std::string& FragmentHeader() const { return fragmentHeader_; }
  const std::string& VertexCode() const { return vertexCode_; }
  ShaderProgram& MainProgram() { return mainProgram_; }
  ScreenQuad& Quad() { return quad_; }

  float Time() const { return clock_.Time(); }
  float DeltaTime() const { return clock_.DeltaTime(); }
  std::int32_t FrameCount() const { return clock_.Frame(); }

 protected:
  void SetFragmentCode(std::string code) { fragmentCode_ = std::move(code); }
  void AppendToFragmentHeader(const char* text) { fragmentHeader_ += text; }
  void SetVertexCode(std::string code) { vertexCode_ = std::move(code); }

 private:
  void AdvanceClock();

  std::string fragmentCode_;
  ParamList params_;
  std::map<std::shared_ptr<ParamFFT>, std::vector<float>> spectrum_;
  ShaderProgram mainProgram_;
  ScreenQuad quad_;
  PluginClock clock_;
  std::set<int> includes_;
  std::string fragmentHeader_;
  std::string vertexCode_;
};

}  // namespace ffglqs
