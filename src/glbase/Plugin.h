#pragma once
// An FFGL instance drawn as one fragment shader over the viewport: owns the
// parameter objects, assembles and builds the main program, keeps the clock
// and sends the standard and parameter uniforms every frame.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glbase/GlslDefines.h"
#include "glbase/MainProgramVariants.h"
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

  // Header + parameter declarations + `folds` + included snippets + code.
  std::string AssembleFragmentCode(const std::string& code, const std::string& folds = {}) const;

  const std::string& FragmentCode() const { return fragmentCode_; }
  const std::string& FragmentHeader() const { return fragmentHeader_; }
  const std::string& VertexCode() const { return vertexCode_; }
  // The main program of this frame: the general one (the standard and
  // parameter uniforms sent at the start of the frame), or the variant that
  // ChooseMainProgram picked since.
  ShaderProgram& MainProgram() { return *frameProgram_; }
  bool MainProgramIsVariant() const { return frameProgram_ != &mainProgram_; }
  const ShaderProgram& GeneralMainProgram() const { return mainProgram_; }
  const MainProgramVariants& Variants() const { return variants_; }
  // Picks this frame's main program: the variant with every registered
  // parameter that sends exactly zero folded, and the uniforms registered
  // with FoldUniform whose bit (in registration order) is set in
  // `uniformFolds`, when that variant is ready; the general program
  // otherwise. The caller sends the uniforms to a variant it gets.
  ShaderProgram& ChooseMainProgram(unsigned uniformFolds);
  // The main program's sampler units: assigned to the general program now
  // and to each variant when it is built.
  void SetMainSamplerUnits(SamplerTable units) {
    mainSamplers_ = units;
    mainProgram_.AssignSamplerUnits(units);
  }
  // Variants are on by default; off, every frame draws with the general
  // program, whole (the pictures are the same either way).
  void UseProgramVariants(bool on) { variantsOn_ = on; }
  bool ProgramVariantsOn() const { return variantsOn_; }
  // A uniform of the main program's own text that a variant may fold in at
  // `value` (a GLSL literal); its declaration must be guarded by
  // "#ifndef <name>". Registered before any parameter fold, in bit order.
  // Together at most MainProgramVariants::kMaxFolds; the first registered win.
  void FoldUniform(const std::string& name, const std::string& value) {
    const std::string line = glsl_text::DefineLine(name, value);
    for (const std::string& l : foldUniformLines_)
      if (l == line) return;  // a repeated GL setup registers again
    foldUniformLines_.push_back(line);
  }
  ScreenQuad& Quad() { return quad_; }

  float Time() const { return clock_.Time(); }
  float DeltaTime() const { return clock_.DeltaTime(); }
  std::int32_t FrameCount() const { return clock_.Frame(); }

 protected:
  void SetFragmentCode(std::string code) { fragmentCode_ = std::move(code); }
  void AppendToFragmentHeader(const char* text) { fragmentHeader_ += text; }
  void SetVertexCode(std::string code) { vertexCode_ = std::move(code); }
  // A parameter whose zero a main program variant may fold in. Names that
  // are no float parameter are ignored.
  void FoldWhenZero(std::string name) { foldParamNames_.push_back(std::move(name)); }

 private:
  void AdvanceClock();

  std::string fragmentCode_;
  ParamList params_;
  std::vector<std::shared_ptr<ParamFFT>> spectrum_;
  ShaderProgram mainProgram_;
  MainProgramVariants variants_;
  ShaderProgram* frameProgram_ = &mainProgram_;
  std::vector<std::string> foldParamNames_;
  std::vector<std::string> foldUniformLines_;
  std::vector<std::size_t> foldParams_;  // by index, resolved at GL setup
  bool variantsOn_ = true;
  SamplerTable mainSamplers_;
  ScreenQuad quad_;
  PluginClock clock_;
  std::set<int> includes_;
  std::string fragmentHeader_;
  std::string vertexCode_;
};

}  // namespace ffglqs
