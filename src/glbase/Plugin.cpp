/*
 * Turns a parameter list and a fragment text into a drawn frame. Appending a parameter describes
 * it to the host and stores it at the same index, which later host calls use. GLSetup assembles
 * and builds the general program, runs OnGLReady, then settles which folds the variants may use.
 * Each ProcessFrame advances the clock, sends the uniforms to the general program and runs
 * BeforeDraw and DrawFrame. Parameters and snippets must be added before GLSetup to reach the
 * general program, since its text is assembled there.
 */
#include "glbase/Plugin.h"

#include <GL/glew.h>

#include "GlslTexts.h"
#include "glbase/FrameShortcuts.h"
#include "glbase/ParamUniforms.h"
#include "platform/Platform.h"

namespace ffglqs {
namespace {

// Comes first in the assembled text because #version must precede every declaration.
// SendStandardUniforms sets the uniforms declared here, so the two change together.
const char kFragmentHeader[] =
    "\n\t\t#version 410 core\n\t\tout vec4 fragColor;\n\t\tuniform vec2 resolution;\n\t\tuniform "
    "float time;\n\t\tuniform float deltaTime;\n\t\tuniform int frame;\n\t\tuniform float "
    "bpm;\n\t\tuniform float phase;\n\t";

struct SnippetText {
  int id;
  const char* text;
};

const SnippetText kSnippets[] = {
    {kSnippetRandom, glsl::glbase_snippet_random},
    {kSnippetMap, glsl::glbase_snippet_map},
    {kSnippetSimplex, glsl::glbase_snippet_simplex},
};

// Snippets a snippet brings along; the simplex noise needs nothing else.
const int kSnippetDependencies[][2] = {{kSnippetSimplex, -1}};

const char* SnippetTextOf(int id) {
  for (const SnippetText& s : kSnippets) {
    if (s.id == id) return s.text;
  }
  return nullptr;
}

}  // namespace

Plugin::Plugin(bool supportTopLeftTextureOrientation)
    : CFFGLPlugin(supportTopLeftTextureOrientation),
      clock_(platform::RealTimeNanos()),
      fragmentHeader_(kFragmentHeader) {}

Plugin::~Plugin() = default;

// The order matters. Folds follow the parameter declarations, since a #define placed earlier would
// turn "uniform float x;" into "uniform float 0.0;", and they precede the code, whose #ifndef
// guards must see them. Snippets come in ascending identifier order, whatever the order they were
// included in.
std::string Plugin::AssembleFragmentCode(const std::string& code, const std::string& folds) const {
  std::string text = fragmentHeader_;
  text += ParamUniformDeclarations(params_);
  text += folds;
  for (int id : includes_) {
    if (const char* snippet = SnippetTextOf(id)) text += snippet;
  }
  text += code;
  return text;
}

FFResult Plugin::GLSetup(const FFGLViewportStruct& viewport) {
  const std::string fragment = AssembleFragmentCode(fragmentCode_);
  if (!mainProgram_.Build(vertexCode_.c_str(), nullptr, fragment.c_str())) {
    // Teardown also calls OnGLRelease, so an override must cope with being called before OnGLReady
    // has run.
    GLTeardown();
    return kFFFail;
  }
  if (!quad_.InitQuad(false)) {
    GLTeardown();
    return kFFFail;
  }
  if (OnGLReady() != kFFSuccess) {
    GLTeardown();
    return kFFFail;
  }
  // Read after OnGLReady, so uniforms registered there still count. Uniform lines take the low key
  // bits and parameters the next ones: with two uniforms and three parameters, bits 0 to 1 and 2
  // to 4.
  std::vector<std::string> folds = foldUniformLines_;
  foldParams_.clear();
  for (const std::string& name : foldParamNames_) {
    for (std::size_t i = 0; i < params_.size(); ++i) {
      if (params_[i]->Name() != name) continue;
      if (IsFloatUniform(params_, i) && folds.size() < MainProgramVariants::kMaxFolds) {
        foldParams_.push_back(i);
        folds.push_back(glsl_text::DefineLine(name, "0.0"));
      }
      break;
    }
  }
  variants_.SetFolds(std::move(folds));
  StoreViewport(viewport);
  return kFFSuccess;
}

FFResult Plugin::GLTeardown() {
  // May still point at a variant, which the next line frees.
  frameProgram_ = &mainProgram_;
  variants_.Release();
  mainProgram_.FreeProgram();
  quad_.FreeQuad();
  OnGLRelease();
  return kFFSuccess;
}

FFMixed Plugin::ParamDisplayText(FFUInt32 index) {
  if (index >= params_.size()) return MixedWord(kFFFail);
  const FFUInt32 type = params_[index]->Type();
  // These hold text, so there is no number to format.
  if (type == fftype::kText || type == fftype::kFile) return MixedWord(kFFFail);
  return FormatDisplayValue(params_[index]->Read());
}

FFResult Plugin::SetParamFloat(FFUInt32 index, float value) {
  if (index >= params_.size()) return kFFFail;
  params_[index]->Write(value);
  return kFFSuccess;
}

FFResult Plugin::SetParamText(FFUInt32 index, const char* text) {
  if (index >= params_.size()) return kFFFail;
  auto* textParam = dynamic_cast<ParamText*>(params_[index].get());
  if (!textParam) return kFFFail;
  textParam->SetText(text);
  return kFFSuccess;
}

float Plugin::ParamFloat(FFUInt32 index) {
  return index < params_.size() ? params_[index]->Read() : 0.0f;
}

FFMixed Plugin::ParamTextValue(FFUInt32 index) {
  if (index >= params_.size()) return MixedWord(kFFFail);
  auto* textParam = dynamic_cast<ParamText*>(params_[index].get());
  if (!textParam) return MixedWord(kFFFail);
  return MixedPointer(textParam->Text().c_str());
}

void Plugin::SetAudioRate(FFUInt32 rate) { CFFGLPlugin::SetAudioRate(rate); }

void Plugin::AdvanceClock() {
  clock_.Advance(DemoClockRequested(), platform::RealTimeNanos(), HostTime());
  // Spectrum parameters follow their descriptors' element values, which the
  // host writes with the element-value call.
  for (const std::shared_ptr<ParamFFT>& fft : spectrum_) {
    // The spectrum list holds objects without their host index, so the position in the parameter
    // list supplies it for the descriptor lookup.
    for (std::size_t i = 0; i < params_.size(); ++i) {
      if (params_[i] != fft) continue;
      const ParamDescriptor* d = Descriptor(static_cast<FFUInt32>(i));
      if (!d) break;
      std::vector<float>& dst = fft->Bins();
      // Stops at the shorter of the two; bins beyond the descriptor's elements keep their last
      // value.
      for (std::size_t b = 0; b < dst.size() && b < d->elements.size(); ++b) {
        dst[b] = d->elements[b].value;
      }
      break;
    }
  }
}

ShaderProgram& Plugin::ChooseMainProgram(unsigned uniformFolds) {
  frameProgram_ = &mainProgram_;
  if (!variantsOn_ || !kFrameShortcuts) return mainProgram_;
  // Taken from the count the variants kept, as lines past the limit are dropped.
  const std::size_t uniforms = variants_.FoldCount() - foldParams_.size();
  // The mask stops stray caller bits from landing on parameter folds. With two uniforms and three
  // parameters, uniformFolds 2 and the first and third parameters at zero give 2 + 4 + 16 = 22.
  unsigned key = uniformFolds & ((1u << uniforms) - 1u);
  for (std::size_t i = 0; i < foldParams_.size(); ++i) {
    // The very value the uniform upload sends; NaN is not zero.
    if (params_[foldParams_[i]]->RenderValue() == 0.0f) key |= 1u << (uniforms + i);
  }
  // Null for key 0 and while the variant is unbuilt or failed, which leaves the general program
  // chosen.
  if (ShaderProgram* variant = variants_.Ready(key, vertexCode_, mainSamplers_,
                                               [this](const std::string& folds) {
                                                 return AssembleFragmentCode(fragmentCode_, folds);
                                               }))
    frameProgram_ = variant;
  return *frameProgram_;
}

void Plugin::SendStandardUniforms(ShaderProgram& program) {
  program.SetFloat("time", clock_.Time());
  program.SetFloat("deltaTime", clock_.DeltaTime());
  program.SetInt("frame", clock_.Frame());
  program.SetVec2("resolution", static_cast<float>(Viewport().width),
                  static_cast<float>(Viewport().height));
  program.SetFloat("bpm", Bpm());
  program.SetFloat("phase", BarPhase());
}

void Plugin::SendParamUniforms(ShaderProgram& program) { UploadParamUniforms(params_, program); }

FFResult Plugin::ProcessFrame(const ProcessOpenGLStruct& frame) {
  AdvanceClock();
  variants_.NewFrame();
  // Last frame's variant must not carry over: its uniforms would be stale unless it is chosen and
  // sent them again.
  frameProgram_ = &mainProgram_;
  glUseProgram(mainProgram_.ProgramName());
  SendStandardUniforms(mainProgram_);
  SendParamUniforms(mainProgram_);
  // Runs after the uploads with the general program in use, so an override can replace a uniform's
  // value for this frame.
  BeforeDraw();
  const FFResult result = DrawFrame(frame);
  // Reset after the draw, whatever its result, so a trigger is seen by one frame and then drops.
  for (const auto& p : params_) {
    if (auto* trigger = dynamic_cast<ParamTrigger*>(p.get())) trigger->Reset();
  }
  glUseProgram(0);
  return result;
}

FFResult Plugin::OnGLReady() { return kFFSuccess; }
void Plugin::BeforeDraw() {}

FFResult Plugin::DrawFrame(const ProcessOpenGLStruct&) {
  // Bound again because BeforeDraw may have left another program in use.
  glUseProgram(mainProgram_.ProgramName());
  quad_.DrawQuad();
  return kFFSuccess;
}

void Plugin::OnGLRelease() {}

// Unknown identifiers are ignored and repeats collapse in the set. Dependencies are followed one
// level deep, and -1 in the table means none.
void Plugin::IncludeSnippet(int identifier) {
  if (!SnippetTextOf(identifier)) return;
  includes_.insert(identifier);
  for (const auto& dep : kSnippetDependencies) {
    if (dep[0] == identifier && dep[1] >= 0) includes_.insert(dep[1]);
  }
}

void Plugin::AppendParam(const std::shared_ptr<ParamRange>& param) {
  if (!param) return;
  // The index is the list's size before the push, so the describe call and the push must stay
  // paired or host indices would drift from the list.
  const auto index = static_cast<FFUInt32>(params_.size());
  const float value = param->Read();
  DescribeParam(index, param->Name(), param->Type(), value);
  // The host sees the true default even when it lies outside 0..1.
  if (value < 0.0f || value > 1.0f) SetDefaultValue(index, value);
  SetRangeOf(index, param->GetRange().min, param->GetRange().max);
  params_.push_back(param);
}

void Plugin::AppendParam(const std::shared_ptr<ParamOption>& param) {
  if (!param) return;
  const auto index = static_cast<FFUInt32>(params_.size());
  const auto& elements = param->Elements();
  DescribeOptionParam(index, param->Name(), static_cast<FFUInt32>(elements.size()), param->Read());
  // An element's host value is its position: three elements get 0, 1 and 2.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    SetElement(index, static_cast<FFUInt32>(i), elements[i].name, static_cast<float>(i));
  }
  params_.push_back(param);
}

void Plugin::AppendParam(const std::shared_ptr<Param>& param) {
  if (!param) return;
  // Overloads are picked by static type, so a range or option held as a plain Param is cast back
  // here; otherwise its range or elements would not reach the host.
  if (auto range = std::dynamic_pointer_cast<ParamRange>(param)) return AppendParam(range);
  if (auto option = std::dynamic_pointer_cast<ParamOption>(param)) return AppendParam(option);
  const auto index = static_cast<FFUInt32>(params_.size());
  const FFUInt32 type = param->Type();
  if (type == fftype::kFile) {
    auto file = std::dynamic_pointer_cast<ParamFile>(param);
    DescribeFileParam(index, param->Name(), file ? file->Extensions() : std::vector<std::string>{},
                      file ? file->Text() : std::string());
  } else if (type == fftype::kText) {
    auto text = std::dynamic_pointer_cast<ParamText>(param);
    DescribeTextParam(index, param->Name(), type, text ? text->Text() : std::string());
  } else {
    DescribeParam(index, param->Name(), type, param->Read());
  }
  if (auto fft = std::dynamic_pointer_cast<ParamFFT>(param)) {
    if (ParamDescriptor* d = Descriptor(index)) {
      // One element per bin, giving AdvanceClock a source for each of them.
      d->elements.assign(fft->Bins().size(), ParamElement{});
    }
    spectrum_.push_back(fft);
  }
  params_.push_back(param);
}

std::shared_ptr<Param> Plugin::FindParam(std::string_view name) const {
  for (const auto& p : params_) {
    if (p->Name() == name) return p;
  }
  return nullptr;
}

}  // namespace ffglqs
