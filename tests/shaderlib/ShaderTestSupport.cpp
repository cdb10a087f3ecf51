#include "ShaderTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "glbase/Effect.h"
#include "params/Param.h"

namespace shadertest {

const std::vector<std::string>& FrameworkParamNames() {
  static const std::vector<std::string> names = {
      "Motion_Mode", "Motion",      "Motion_Sens", "Motion_Decay", "Studio_3D",
      "Debris",      "Collide",     "Ground",      "Material",     "Edge_Smooth",
      "Inertia",     "Scope",       "Mask_Source", "Luma_Key",     "Render_Scale"};
  return names;
}

std::string CompilerText(const std::vector<std::string>& paramNames, const std::string& text) {
  ffglqs::Effect effect;
  for (const std::string& name : paramNames) {
    effect.AppendParam(ffglqs::ParamRange::Create(name, 0.0f, {0.0f, 1.0f}));
  }
  return effect.AssembleFragmentCode(text);
}

std::string EffectVertexCode() {
  ffglqs::Effect effect;
  return effect.VertexCode();
}

bool GlslangAccepts(const std::string& fragment, std::string* log) {
  return GlslangAcceptsAll({fragment}, log);
}

bool GlslangAcceptsAll(const std::vector<std::string>& fragments, std::string* log) {
  namespace fs = std::filesystem;
  static int fileCounter = 0;
  std::vector<fs::path> files;
  std::string command = "glslangValidator";
  for (const std::string& fragment : fragments) {
    files.push_back(fs::temp_directory_path() / ("shaderlib_" + std::to_string(::getpid()) + "_" +
                                                 std::to_string(++fileCounter) + ".frag"));
    std::ofstream(files.back()) << fragment;
    command += " \"" + files.back().string() + "\"";
  }
  command += " 2>&1";
  std::string output;
  int status = -1;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    status = ::pclose(pipe);
  }
  // On success it prints nothing, or only the file names when given several.
  std::string expectedOutput;
  if (files.size() > 1) {
    for (const fs::path& file : files) expectedOutput += file.string() + "\n";
  }
  for (const fs::path& file : files) fs::remove(file);
  if (log) *log = output;
  return status == 0 && output == expectedOutput;
}

namespace {

GLuint CompileStage(GLenum stage, const std::string& code, std::string* log) {
  const GLuint shader = glCreateShader(stage);
  const char* text = code.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string message(static_cast<std::size_t>(length) + 1, '\0');
  glGetShaderInfoLog(shader, length, nullptr, message.data());
  if (log) *log += message;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      char message[1024] = {};
      glGetProgramInfoLog(program, sizeof message - 1, nullptr, message);
      if (log) *log += message;
      glDeleteProgram(program);
      program = 0;
    } else {
      glDetachShader(program, vs);
      glDetachShader(program, fs);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

}  // namespace shadertest
