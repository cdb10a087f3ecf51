// A tiny plug-in the harness tests load instead of the real one, so the host
// side can be checked on its own: it answers the description and instance
// codes, draws its input scaled by "Gain", and on request misbehaves in one
// chosen way ("Fault_Mode", or failing the frame call "Fail_Frame") so the
// harness's checks can be seen to catch it. "Show_Beat" draws the time and
// beat it was sent instead, so a host's clock can be read from the picture.

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

#if defined(_WIN32)
#define QS_FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define QS_FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

enum Fault { kNone, kLeaveBlend, kLeaveTexture, kLeaveViewport, kInvalidColour, kLeaveFramebuffer };

struct Param {
  const char* name;
  const char* displayName;
  FFUInt32 type;
  float defaultValue;
  float min, max;
  std::vector<const char*> elements;
  const char* group;
};

const Param kParams[] = {
    {"Gain", "Gain", fftype::kStandard, 1.0f, 0.0f, 2.0f, {}, "Look"},
    {"Fault_Mode", "Fault Mode", fftype::kOption, 0.0f, 0.0f, 5.0f,
     {"None", "Leave Blend", "Leave Texture", "Leave Viewport", "Invalid Colour", "Leave Framebuffer"}, ""},
    {"Label", "Label", fftype::kText, 0.0f, 0.0f, 1.0f, {}, ""},
    {"Seen_Time", "Seen Time", fftype::kStandard, 0.0f, 0.0f, 1e6f, {}, "Echo"},
    {"Seen_Bpm", "Seen Bpm", fftype::kStandard, 0.0f, 0.0f, 1000.0f, {}, "Echo"},
    {"Seen_Phase", "Seen Phase", fftype::kStandard, 0.0f, 0.0f, 1.0f, {}, "Echo"},
    // The frame call, counted from 1, that fails (0: none).
    {"Fail_Frame", "Fail Frame", fftype::kStandard, 0.0f, 0.0f, 1e6f, {}, ""},
    // Above 0.5: an opaque flat colour, red = bpm / 1000, green = bar phase,
    // blue = the fraction of the host time's second.
    {"Show_Beat", "Show Beat", fftype::kStandard, 0.0f, 0.0f, 1.0f, {}, "Echo"},
};
enum ParamIndex { kGain, kFaultMode, kLabel, kSeenTime, kSeenBpm, kSeenPhase, kFailFrame, kShowBeat };
constexpr FFUInt32 kParamCount = sizeof kParams / sizeof kParams[0];

struct Registration {
  PluginInfoStruct info;
  PluginExtendedInfoStruct extended;
};
Registration MakeRegistration() {
  Registration r{};
  r.info.APIMajorVersion = 2;
  r.info.APIMinorVersion = 1;
  std::memcpy(r.info.PluginUniqueID, "QSFK", 4);
  std::strncpy(r.info.PluginName, "Fake Host Check", sizeof r.info.PluginName);
  r.info.PluginType = 0;
  r.extended.PluginMajorVersion = 0;
  r.extended.PluginMinorVersion = 1;
  r.extended.Description = "harness test plug-in";
  r.extended.About = "";
  return r;
}
Registration gRegistration = MakeRegistration();
LogCallbackFn gLog = nullptr;

const char* const kVertex = R"(#version 410 core
out vec2 uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

const char* const kFragment = R"(#version 410 core
in vec2 uv;
out vec4 colour;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform float gain;
uniform int invalid;
uniform vec4 beat;  // a flat colour instead of the picture when its alpha is 1
void main() {
  vec4 c = texture(inputTexture, uv * maxUV);
  colour = invalid != 0 ? vec4(1.0, 1.0, 1.0, 0.2) : clamp(c * gain, 0.0, 1.0);
  if (beat.a == 1.0) colour = beat;
})";

struct Instance {
  float values[kParamCount] = {};
  std::string label;
  double hostTime = 0.0;
  float bpm = 120.0f, phase = 0.0f;
  FFGLViewportStruct viewport{};
  GLuint program = 0, vertexArray = 0;
  int frames = 0;
};

GLuint Compile(GLenum stage, const char* text) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool SetUpGl(Instance* in) {
  if (!glCreateShader) {
    glewExperimental = GL_TRUE;
    glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  if (!glCreateShader) return false;
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) return false;
  in->program = glCreateProgram();
  glAttachShader(in->program, vs);
  glAttachShader(in->program, fs);
  glLinkProgram(in->program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(in->program, GL_LINK_STATUS, &ok);
  glGenVertexArrays(1, &in->vertexArray);
  return ok != 0;
}

void TearDownGl(Instance* in) {
  if (in->program) glDeleteProgram(in->program);
  if (in->vertexArray) glDeleteVertexArrays(1, &in->vertexArray);
}

FFResult Frame(Instance* in, const ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0]) return kFFFail;
  const FFGLTextureStruct& t = *frame->inputTextures[0];
  const int fault = static_cast<int>(in->values[kFaultMode]);
  if (++in->frames == static_cast<int>(in->values[kFailFrame])) return kFFFail;
  const bool showBeat = in->values[kShowBeat] > 0.5f;
  GLint hostUnit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &hostUnit);
  glUseProgram(in->program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t.Handle);
  glUniform1i(glGetUniformLocation(in->program, "inputTexture"), 0);
  glUniform2f(glGetUniformLocation(in->program, "maxUV"), float(t.Width) / float(t.HardwareWidth),
              float(t.Height) / float(t.HardwareHeight));
  glUniform1f(glGetUniformLocation(in->program, "gain"), in->values[kGain]);
  glUniform1i(glGetUniformLocation(in->program, "invalid"), fault == kInvalidColour);
  const double second = in->hostTime - static_cast<double>(static_cast<long long>(in->hostTime));
  glUniform4f(glGetUniformLocation(in->program, "beat"), in->bpm / 1000.0f, in->phase, static_cast<float>(second),
              showBeat ? 1.0f : 0.0f);
  glBindVertexArray(in->vertexArray);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glActiveTexture(GLenum(hostUnit));  // as the real plug-in does
  switch (fault) {
    case kLeaveBlend: glEnable(GL_BLEND); break;
    case kLeaveTexture: glActiveTexture(GL_TEXTURE3); glBindTexture(GL_TEXTURE_2D, t.Handle); break;
    case kLeaveViewport: glViewport(0, 0, 1, 1); break;
    case kLeaveFramebuffer: glBindFramebuffer(GL_FRAMEBUFFER, 0); break;
    default: break;
  }
  return kFFSuccess;
}

FFResult Word(FFUInt32 v) { return v; }
FFResult FloatWord(float f) {
  FFUInt32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
FFResult PointerWord(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

FFResult CopyText(const char* text, GetStringStruct* q) {
  if (!q || q->maxToWrite == 0) return kFFFail;
  const std::size_t n = std::min<std::size_t>(std::strlen(text), q->maxToWrite);
  std::memcpy(q->buffer, text, n);
  return kFFSuccess;
}

FFResult Dispatch(FFUInt32 code, FFMixed input, Instance* in) {
  const FFUInt32 index = input.uint32;
  const bool valid = index < kParamCount;
  switch (code) {
    case ffcode::kGetInfo: return PointerWord(&gRegistration.info);
    case ffcode::kGetExtendedInfo: return PointerWord(&gRegistration.extended);
    case ffcode::kInitialise:
    case ffcode::kDeinitialise: return kFFSuccess;
    case ffcode::kGetNumParameters: return Word(kParamCount);
    case ffcode::kGetParameterName: return valid ? PointerWord(kParams[index].name) : 0;
    case ffcode::kGetParameterDefault:
      if (!valid) return kFFFail;
      return kParams[index].type == fftype::kText ? PointerWord("fake") : FloatWord(kParams[index].defaultValue);
    case ffcode::kGetParameterType: return valid ? Word(kParams[index].type) : kFFFail;
    case ffcode::kGetPluginCaps: return index == ffcap::kMinInputFrames || index == ffcap::kMaxInputFrames ||
                                                index == ffcap::kSetTime
                                            ? 1
                                            : 0;
    case ffcode::kGetNumParameterElements:
      return valid ? Word(std::max<FFUInt32>(1, FFUInt32(kParams[index].elements.size()))) : kFFFail;
    case ffcode::kGetParameterElementName:
    case ffcode::kGetParameterElementValue: {
      const auto* q = static_cast<const GetListEntryStruct*>(input.pointer);
      if (q->ParameterNumber >= kParamCount) return code == ffcode::kGetParameterElementName ? 0 : kFFFail;
      const Param& p = kParams[q->ParameterNumber];
      const std::size_t n = std::max<std::size_t>(1, p.elements.size());
      if (q->ElementNumber >= n) return code == ffcode::kGetParameterElementName ? 0 : kFFFail;
      if (code == ffcode::kGetParameterElementValue) return FloatWord(float(q->ElementNumber));
      return PointerWord(p.elements.empty() ? "" : p.elements[q->ElementNumber]);
    }
    case ffcode::kGetRange: {
      auto* r = static_cast<GetRangeStruct*>(input.pointer);
      r->min = r->parameterNumber < kParamCount ? kParams[r->parameterNumber].min : 0.0f;
      r->max = r->parameterNumber < kParamCount ? kParams[r->parameterNumber].max : 1.0f;
      return kFFSuccess;
    }
    case ffcode::kGetParameterVisibility: return valid ? 1 : kFFFail;
    case ffcode::kGetParameterGroup: {
      auto* q = static_cast<GetStringStruct*>(input.pointer);
      if (q && q->parameterNumber >= kParamCount) return q->maxToWrite ? kFFSuccess : kFFFail;
      return CopyText(q ? kParams[q->parameterNumber].group : "", q);
    }
    case ffcode::kGetParameterEvents: {
      auto* q = static_cast<GetParamEventsStruct*>(input.pointer);
      q->numEvents = 0;
      return kFFSuccess;
    }
    case ffcode::kInstantiateGL: {
      if (!input.pointer) return kFFFail;
      auto* created = new Instance();
      created->viewport = *static_cast<const FFGLViewportStruct*>(input.pointer);
      for (FFUInt32 i = 0; i < kParamCount; ++i) created->values[i] = kParams[i].defaultValue;
      created->label = "fake";
      if (!SetUpGl(created)) {
        TearDownGl(created);
        delete created;
        return kFFFail;
      }
      return PointerWord(created);
    }
    default: break;
  }
  if (!in) return kFFFail;
  switch (code) {
    case ffcode::kDeinstantiateGL: TearDownGl(in); delete in; return kFFSuccess;
    case ffcode::kSetParameter: {
      const auto* w = static_cast<const SetParameterStruct*>(input.pointer);
      if (w->ParameterNumber >= kParamCount) return kFFFail;
      if (kParams[w->ParameterNumber].type == fftype::kText) {
        const char* text = static_cast<const char*>(w->NewParameterValue.pointer);
        in->label = text ? text : "";
      } else {
        in->values[w->ParameterNumber] = w->NewParameterValue.float32;
      }
      return kFFSuccess;
    }
    case ffcode::kGetParameter:
      if (!valid) return FloatWord(0.0f);
      if (kParams[index].type == fftype::kText) return PointerWord(in->label.c_str());
      if (index == kSeenTime) return FloatWord(float(in->hostTime));
      if (index == kSeenBpm) return FloatWord(in->bpm);
      if (index == kSeenPhase) return FloatWord(in->phase);
      return FloatWord(in->values[index]);
    case ffcode::kGetParameterDisplay: {
      static char text[16];
      if (!valid || kParams[index].type == fftype::kText) return kFFFail;
      std::snprintf(text, sizeof text, "%f", double(in->values[index]));
      return PointerWord(text);
    }
    case ffcode::kGetParameterDisplayName: {
      auto* q = static_cast<GetStringStruct*>(input.pointer);
      if (q && q->parameterNumber >= kParamCount) return q->maxToWrite ? kFFSuccess : kFFFail;
      return CopyText(q ? kParams[q->parameterNumber].displayName : "", q);
    }
    case ffcode::kSetTime:
      if (!input.pointer) return kFFFail;
      in->hostTime = *static_cast<const double*>(input.pointer);
      return kFFSuccess;
    case ffcode::kSetBeatInfo: {
      const auto* b = static_cast<const SetBeatinfoStruct*>(input.pointer);
      in->bpm = b->bpm;
      in->phase = b->barPhase;
      return kFFSuccess;
    }
    case ffcode::kResize: in->viewport = *static_cast<const FFGLViewportStruct*>(input.pointer); return kFFSuccess;
    case ffcode::kConnect:
    case ffcode::kDisconnect:
    case ffcode::kSetHostInfo:
    case ffcode::kSetSampleRate: return kFFSuccess;
    case ffcode::kGetInputStatus: return index == 0 ? 1 : kFFFail;
    case ffcode::kProcessOpenGL: return Frame(in, static_cast<const ProcessOpenGLStruct*>(input.pointer));
    default: return kFFFail;
  }
}

}  // namespace

QS_FAKE_EXPORT FFResult plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  return Dispatch(code, input, static_cast<Instance*>(instance));
}

QS_FAKE_EXPORT void SetLogCallback(LogCallbackFn callback) { gLog = callback; }
