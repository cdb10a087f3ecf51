/*
 * Builds the context first and the quad on it, then records each program and target it hands out,
 * so that the destructor can delete them while the context member is still alive.
 */
#include "support/GlRig.h"

namespace testkit {

void ExpectNoGlErrors(harness::GlContext& context) {
  for (const std::string& error : context.TakeErrors()) ADD_FAILURE() << "GL: " << error;
}

std::unique_ptr<GlRig> GlRig::Create(std::string* why) {
  std::unique_ptr<GlRig> rig(new GlRig);
  rig->context_ = harness::GlContext::Create(why);
  if (!rig->context_) return nullptr;
  if (!rig->quad_.InitQuad(false)) {
    if (why) *why = "no screen quad";
    return nullptr;
  }
  return rig;
}

GlRig::~GlRig() {
  // Create also drops a rig whose context could not be made; there is then no GL to call and
  // nothing to free.
  if (!context_) return;
  for (GLuint program : programs_) glDeleteProgram(program);
  for (RenderTarget& target : targets_) target.FreeTarget();
  quad_.FreeQuad();
}

GLuint GlRig::Program(const std::string& vertex, const std::string& fragment, std::string* log) {
  const GLuint program = BuildProgram(vertex, fragment, log);
  if (program) programs_.push_back(program);
  return program;
}

TargetView GlRig::Target(int width, int height, GLenum format) {
  targets_.push_back(MakeTarget(width, height, format));
  return targets_.back();
}

}  // namespace testkit
