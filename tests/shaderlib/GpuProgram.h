#pragma once
// Runs a fragment program on the GPU into a small RGBA32F target and reads
// the result back exactly: for checking GLSL of the shader library against
// numbers worked out on the CPU.
//
// The vertex stage is the effect's own, over the plug-in's screen quad: the
// fragment stage gets i_uv = quad uv × maxUV, as in the effect.
//
// A probe program is built like an effect program: safe-math block, then the
// common library and the probe's code through the safe-math rewrite, so
// built-in names in probe code reach their guarded versions. The probe code
// defines `vec4 probe( vec4 a, vec4 b, vec4 c )`; row i of the argument
// tables becomes a, b and c of output pixel i. `probeNaN` and `probeInf` are
// uniforms holding a quiet NaN and +infinity, which no compiler can fold.

#include <GL/glew.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glbase/RenderTarget.h"
#include "glbase/ScreenQuad.h"
#include "support/Texel.h"

namespace shadertest {

using testkit::Texel;

class GpuProgram {
 public:
  // A complete fragment text, as the compiler sees it. Needs a current GL
  // context; null and the compiler's log on failure.
  static std::unique_ptr<GpuProgram> Build(const std::string& fragment, std::string* log);
  // A probe: see above.
  static std::unique_ptr<GpuProgram> Probe(const std::string& probeCode, std::string* log);

  ~GpuProgram();
  GpuProgram(const GpuProgram&) = delete;
  GpuProgram& operator=(const GpuProgram&) = delete;

  void SetFloat(const char* name, float v);
  void SetVec2(const char* name, float x, float y);
  // An RGBA32F texture, rows from the bottom, clamped to its edge, on the
  // named sampler (each sampler gets its own unit).
  void SetTexture(const char* name, int width, int height, const std::vector<Texel>& texels,
                  bool linear);

  // Draws the whole width x height target; pixels row by row from the bottom.
  std::vector<Texel> Draw(int width, int height);

  // Probe programs: one output per row of a (b and c padded with zeros).
  std::vector<Texel> Run(const std::vector<Texel>& a, const std::vector<Texel>& b = {},
                         const std::vector<Texel>& c = {});

 private:
  GpuProgram() = default;
  GLuint program_ = 0;
  ScreenQuad quad_;
  std::map<std::string, std::pair<RenderTarget, int>> textures_;  // sampler -> texture, unit
};

}  // namespace shadertest
