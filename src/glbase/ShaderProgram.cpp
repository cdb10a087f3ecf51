/*
 * Builds GL programs from shader texts and shares each finished one among the ShaderPrograms that
 * ask for the same texts in the same context. BeginBuild either joins a cached entry or starts
 * compiling and linking without waiting; BuildFinished can be polled in between, and FinishBuild
 * reads the results and adds the program to the cache. FreeProgram drops one use, and the last
 * user deletes the program. The entry list is guarded by one mutex, while the GL calls rely on the
 * right context being current.
 */
#include "glbase/ShaderProgram.h"

#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One linked program and the number of ShaderPrograms pointing at it. The entry owns the GL name;
// program_ in each user is only a copy.
struct ProgramCacheEntry {
  platform::ContextId context = 0;
  std::string key;
  GLuint program = 0;
  int users = 0;
};

namespace {

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}

// A list keeps entry addresses stable while programs point at them.
std::list<ProgramCacheEntry>& CacheEntries() {
  static std::list<ProgramCacheEntry> entries;
  return entries;
}

// The separators keep different inputs apart: without them the varyings "ab", "c" and "a", "bc"
// would give one key. Null and empty geometry give the same key, as BeginBuild skips the stage for
// both. Vertex "V", no geometry, fragment "F" and varying "p" give V, 01, 01, F, 01, p, 02.
// Anything new that changes the linked result has to go into the key, or programs that differ
// would be shared.
std::string MakeKey(const char* vertex, const char* geometry, const char* fragment,
                    const std::vector<std::string>& varyings) {
  std::string key = vertex;
  key += '\x01';
  if (geometry) key += geometry;
  key += '\x01';
  if (fragment) key += fragment;
  key += '\x01';
  for (const std::string& v : varyings) {
    key += v;
    key += '\x02';
  }
  return key;
}

bool Empty(const char* text) { return !text || !*text; }

const char* StagePrefix(GLenum stage) {
  switch (stage) {
    case GL_VERTEX_SHADER: return "Vertex Shader error: ";
    case GL_GEOMETRY_SHADER: return "Geometry Shader error: ";
    default: return "Fragment Shader error: ";
  }
}

}  // namespace

// Flushed at once, so the message does not wait in the output buffer. A null log is reported as an
// empty one.
void ReportShaderError(const char* prefix, const char* log) {
  std::string text = prefix;
  text += log ? log : "";
  platform::DebuggerOutput(text.c_str());
  platform::DebuggerOutput("\n");
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool ShaderProgram::Build(const char* vertex, const char* geometry, const char* fragment) {
  if (!BeginBuild(vertex, geometry, fragment)) return false;
  return FinishBuild();
}

// True means only that the build is under way or shared; compile and link errors show up in
// FinishBuild. Empty texts are refused before FreeProgram, so the program held so far survives
// that refusal but not a later failure. A program without a fragment stage is accepted only when
// varyings are to be captured.
bool ShaderProgram::BeginBuild(const char* vertex, const char* geometry, const char* fragment) {
  if (Empty(vertex)) return false;
  if (Empty(fragment) && varyings_.empty()) return false;
  FreeProgram();
  const platform::ContextId context = platform::CurrentGLContext();
  std::string key = MakeKey(vertex, geometry, fragment, varyings_);

  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    for (ProgramCacheEntry& e : CacheEntries()) {
      // A program deleted behind the cache's back (its context went away)
      // is skipped, not removed: its users still hold the entry.
      if (e.context == context && e.key == key && glIsProgram(e.program) == GL_TRUE) {
        // Counted under the lock, so another user's release cannot remove the entry between
        // finding it and joining it.
        ++e.users;
        entry_ = &e;
        program_ = e.program;
        locations_.clear();
        return true;
      }
    }
  }

  // No status is read here: a driver that compiles in the background would
  // otherwise have to finish first.
  if (!CreateStage(GL_VERTEX_SHADER, vertex, vertexShader_) ||
      (!Empty(geometry) && !CreateStage(GL_GEOMETRY_SHADER, geometry, geometryShader_)) ||
      (!Empty(fragment) && !CreateStage(GL_FRAGMENT_SHADER, fragment, fragmentShader_)) ||
      !StartLink()) {
    FreeProgram();
    return false;
  }
  // Kept for FinishBuild, which files the program under it once the link is known to be good.
  pendingKey_ = std::move(key);
  return true;
}

// True means FinishBuild has nothing left to wait for, not that the build succeeded. Without
// either extension there is no way to ask, so the answer is true and FinishBuild does the waiting.
// done starts as GL_TRUE so that a query that writes nothing cannot keep a caller polling for
// ever.
bool ShaderProgram::BuildFinished() const {
  if (entry_ || !program_) return true;
  if (!GLEW_KHR_parallel_shader_compile && !GLEW_ARB_parallel_shader_compile) return true;
  GLint done = GL_TRUE;
  glGetProgramiv(program_, GL_COMPLETION_STATUS_KHR, &done);
  return done == GL_TRUE;
}

// Needs the same context current as BeginBuild, since the entry is filed under the context of this
// moment. Reading the first status may block until the driver is done. The stages are checked
// before the link so that a compile error is reported with its own log. After a failure everything
// is freed, and a second call returns false.
bool ShaderProgram::FinishBuild() {
  if (entry_) return true;  // shared from the cache
  if (!program_) return false;
  for (auto [stage, shader] : {std::pair{GL_VERTEX_SHADER, vertexShader_},
                               std::pair{GL_GEOMETRY_SHADER, geometryShader_},
                               std::pair{GL_FRAGMENT_SHADER, fragmentShader_}}) {
    if (shader && !StageCompiled(stage, shader)) {
      FreeProgram();
      return false;
    }
  }
  if (!Linked()) {
    FreeProgram();
    return false;
  }

  // The linked program keeps its code; the shader objects can go.
  for (GLuint* shader : {&vertexShader_, &geometryShader_, &fragmentShader_}) {
    if (*shader) {
      // A shader that is still attached is only marked for deletion, so it is detached first to go
      // right away.
      glDetachShader(program_, *shader);
      glDeleteShader(*shader);
      *shader = 0;
    }
  }

  std::lock_guard<std::mutex> lock(CacheMutex());
  // The first user is counted here. The address is taken under the same lock, while the new entry
  // is certainly the last one.
  CacheEntries().push_back(
      ProgramCacheEntry{platform::CurrentGLContext(), std::move(pendingKey_), program_, 1});
  pendingKey_.clear();
  entry_ = &CacheEntries().back();
  return true;
}

// The name is stored in the caller's member before anything can fail, so FreeProgram finds it
// whichever later step gives up.
bool ShaderProgram::CreateStage(GLenum stage, const char* code, GLuint& shader) {
  shader = glCreateShader(stage);
  if (!shader) {
    // No object and so no log (a lost context): the host still hears why.
    ReportShaderError(StagePrefix(stage), "glCreateShader returned 0");
    return false;
  }
  glShaderSource(shader, 1, &code, nullptr);
  glCompileShader(shader);
  return true;
}

bool ShaderProgram::StageCompiled(GLenum stage, GLuint shader) {
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return true;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // One zero byte more than the reported length, so the text is always terminated: a length of 120
  // gives 121 bytes, and 0 gives an empty string.
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  ReportShaderError(StagePrefix(stage), log.data());
  return false;
}

bool ShaderProgram::StartLink() {
  locations_.clear();
  program_ = glCreateProgram();
  if (!program_) {
    ReportShaderError("Fragment Shader error: ", "glCreateProgram returned 0");
    return false;
  }
  glAttachShader(program_, vertexShader_);
  if (geometryShader_) glAttachShader(program_, geometryShader_);
  if (fragmentShader_) glAttachShader(program_, fragmentShader_);
  if (!varyings_.empty()) {
    std::vector<const char*> names;
    names.reserve(varyings_.size());
    for (const std::string& v : varyings_) names.push_back(v.c_str());
    // Varyings take effect only at a link, so they are set before glLinkProgram. The GL copies the
    // names, so the pointers need to last only for this call.
    glTransformFeedbackVaryings(program_, static_cast<GLsizei>(names.size()), names.data(),
                                GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program_);
  return true;
}

bool ShaderProgram::Linked() {
  GLint status = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  if (status == GL_TRUE) return true;
  char log[1024] = {};
  GLsizei written = 0;
  glGetProgramInfoLog(program_, 1023, &written, log);
  log[written >= 0 && written < 1024 ? written : 1023] = '\0';
  ReportShaderError("Fragment Shader error: ", log);
  return false;
}

// This object's own names are overwritten, not deleted, so it must hold none by now. The use of
// the cache entry moves along with the pointer, which leaves the count unchanged. Moved-from
// containers have unspecified contents, hence the clearing at the end.
void ShaderProgram::TakeFrom(ShaderProgram& other) noexcept {
  vertexShader_ = std::exchange(other.vertexShader_, 0);
  geometryShader_ = std::exchange(other.geometryShader_, 0);
  fragmentShader_ = std::exchange(other.fragmentShader_, 0);
  program_ = std::exchange(other.program_, 0);
  varyings_ = std::move(other.varyings_);
  locations_ = std::move(other.locations_);
  entry_ = std::exchange(other.entry_, nullptr);
  pendingKey_ = std::move(other.pendingKey_);
  other.varyings_.clear();
  other.locations_.clear();
  other.pendingKey_.clear();
}

// Handles a shared program, a build still under way and an empty object alike. The entry leaves
// the list under the lock, and the GL deletion follows outside it. glIsProgram guards against a
// name that vanished with its context. program_ must be 0 after the cached branch, or the branch
// for unshared programs would delete a program others still use.
void ShaderProgram::FreeProgram() {
  if (entry_) {
    ProgramCacheEntry* e = entry_;
    entry_ = nullptr;
    GLuint toDelete = 0;
    {
      std::lock_guard<std::mutex> lock(CacheMutex());
      if (--e->users <= 0) {
        toDelete = e->program;
        CacheEntries().remove_if([e](const ProgramCacheEntry& x) { return &x == e; });
      }
    }
    if (toDelete && glIsProgram(toDelete) == GL_TRUE) glDeleteProgram(toDelete);
    program_ = 0;  // the cache owned it
  }
  for (GLuint* shader : {&vertexShader_, &fragmentShader_, &geometryShader_}) {
    if (*shader) {
      glDeleteShader(*shader);
      *shader = 0;
    }
  }
  if (program_) {
    glDeleteProgram(program_);
    program_ = 0;
  }
  pendingKey_.clear();
  locations_.clear();
}

// Names the program lacks are remembered as -1 too, so each name costs one GL query per build. The
// table has to be emptied whenever program_ changes, as locations belong to one linked program.
GLint ShaderProgram::Location(std::string_view name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const std::string key(name);
  const GLint location = program_ ? glGetUniformLocation(program_, key.c_str()) : -1;
  locations_.emplace(key, location);
  return location;
}

// Writes to the program directly, so it need not be in use. Sampler units are program state: all
// users of a shared entry see them.
void ShaderProgram::AssignSamplerUnits(SamplerTable table) {
  if (!program_) return;
  for (const SamplerUnit& row : table)
    glProgramUniform1i(program_, Location(row.sampler), GLint(row.unit));
}

// Covers only names looked up since the last build; a uniform that was never set is not listed.
std::vector<std::string> ShaderProgram::UnresolvedNames() const {
  std::vector<std::string> names;
  for (const auto& [name, location] : locations_)
    if (location < 0) names.push_back(name);
  return names;
}

// The setters write to the program in use, so this one must be current first. The GL ignores
// location -1, so setting a name the program lacks does nothing. Values live in the shared GL
// program, so another user of the entry may have changed them since.
void ShaderProgram::SetFloat(std::string_view name, float v) { glUniform1f(Location(name), v); }
void ShaderProgram::SetVec2(std::string_view name, float x, float y) {
  glUniform2f(Location(name), x, y);
}
void ShaderProgram::SetVec3(std::string_view name, float x, float y, float z) {
  glUniform3f(Location(name), x, y, z);
}
void ShaderProgram::SetVec4(std::string_view name, float x, float y, float z, float w) {
  glUniform4f(Location(name), x, y, z, w);
}
void ShaderProgram::SetInt(std::string_view name, GLint v) { glUniform1i(Location(name), v); }

namespace ProgramCache {

// The context is compared as well, because separate contexts can hand out the same program name.
int UserCount(GLuint program) {
  const platform::ContextId context = platform::CurrentGLContext();
  std::lock_guard<std::mutex> lock(CacheMutex());
  int users = 0;
  for (const ProgramCacheEntry& e : CacheEntries()) {
    if (e.context == context && e.program == program) users += e.users;
  }
  return users;
}

std::size_t EntryCount() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  return CacheEntries().size();
}

}  // namespace ProgramCache
