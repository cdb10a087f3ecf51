#pragma once
// One GL program, built through the process-wide cache so that identical
// texts in one GL context become one program shared by every user.
// The destructor makes no GL call: FreeProgram releases, on the GL thread.

#include <GL/glew.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "glbase/ProgramSource.h"
#include "glbase/SamplerTable.h"
#include "platform/Platform.h"

struct ProgramCacheEntry;

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram() = default;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  // Moving hands over the GL objects and the cache use: the source is left
  // empty, as if freed, and the target's own program is freed first (the GL
  // context current, as for FreeProgram).
  ShaderProgram(ShaderProgram&& other) noexcept { TakeFrom(other); }
  ShaderProgram& operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
      FreeProgram();
      TakeFrom(other);
    }
    return *this;
  }

  // Geometry and fragment may be null or empty (no stage). False on an empty
  // vertex text, on no fragment text without feedback varyings, or on any
  // compile or link error (reported on the standard output).
  bool Build(const char* vertex, const char* geometry, const char* fragment);
  bool Build(const std::string& vertex, const std::string& fragment) {
    return Build(vertex.c_str(), nullptr, fragment.c_str());
  }
  bool Build(const ProgramSource& source) {
    return Build(source.vertex.c_str(), nullptr, source.FragmentText().c_str());
  }
  // The same in two steps, for a program wanted without waiting: BeginBuild
  // hands the texts to the driver (false only when that already fails);
  // BuildFinished says, without waiting where the driver can tell, whether
  // FinishBuild would still wait; FinishBuild reads the result (false and
  // freed on any compile or link error, reported as Build reports it).
  bool BeginBuild(const char* vertex, const char* geometry, const char* fragment);
  bool BuildFinished() const;
  bool FinishBuild();
  void FreeProgram();

  // Built and usable (a begun build is not, until FinishBuild).
  bool IsReady() const { return entry_ != nullptr; }
  GLuint ProgramName() const { return program_; }

  // Cached glGetUniformLocation; a missing name caches -1.
  GLint Location(std::string_view name);
  // glUniform* on Location(name); the caller has the program in use.
  void SetFloat(std::string_view name, float v);
  void SetVec2(std::string_view name, float x, float y);
  void SetVec3(std::string_view name, float x, float y, float z);
  void SetVec4(std::string_view name, float x, float y, float z, float w);
  void SetInt(std::string_view name, GLint v);
  // Points each sampler of the table at its unit; the values stay with the
  // GL program, so a program built (or found in the cache) is given its
  // table once. Needs no program in use.
  void AssignSamplerUnits(SamplerTable table);

  // Declared interleaved at link time; part of the cache key.
  void SetTransformFeedbackVaryings(std::vector<std::string> names) { varyings_ = std::move(names); }

  std::size_t CachedLocationCount() const { return locations_.size(); }
  // Names looked up or set since the build that the program does not have:
  // misspelt, or declared but removed by the compiler as unused.
  std::vector<std::string> UnresolvedNames() const;

 private:
  void TakeFrom(ShaderProgram& other) noexcept;
  bool CreateStage(GLenum stage, const char* code, GLuint& shader);
  static bool StageCompiled(GLenum stage, GLuint shader);
  bool StartLink();
  bool Linked();

  GLuint vertexShader_ = 0;
  GLuint geometryShader_ = 0;
  GLuint fragmentShader_ = 0;
  GLuint program_ = 0;
  std::vector<std::string> varyings_;
  std::map<std::string, GLint, std::less<>> locations_;
  ProgramCacheEntry* entry_ = nullptr;
  std::string pendingKey_;  // the cache key of a build begun, not finished
};

// The process-wide program list, guarded by one mutex.
namespace ProgramCache {
// Users of the cached program with that name in the current context (0: none).
int UserCount(GLuint program);
// Entries in the list (all contexts).
std::size_t EntryCount();
}  // namespace ProgramCache

// Writes a shader error report: debugger output, then the standard output.
void ReportShaderError(const char* prefix, const char* log);
