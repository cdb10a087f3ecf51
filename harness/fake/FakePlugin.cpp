// A tiny plug-in the harness tests load instead of the real one, so the host
// side can be checked on its own: it answers the description and instance
// codes, draws its input scaled by "Gain", and on request misbehaves in one
// chosen way ("Fault_Mode", or failing the frame call "Fail_Frame") so the
// harness's checks can be seen to catch it. "Show_Beat" draws the time and
// beat it was sent instead, so a host's clock can be read from the picture.
//
// The conformance checker sets every parameter to its extremes, so for its
// runs the fault comes from the environment instead: QS_FAKE_FAULT names one
// fault (see kFaultNames; "none" for a well-behaved plug-in), and while it is
// set the fault and echo parameters are plain values that change nothing.

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ffgl/FFGLTypes.h"
#include "gl/GlProgram.h"

#if defined(_WIN32)
// C linkage keeps the exported names unmangled, so a host can look them up by their plain names.
#define QS_FAKE_EXPORT extern "C" __declspec(dllexport)
#else
// Default visibility keeps the entry points exported even when the library is built with hidden
// symbols.
#define QS_FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The first six are also "Fault_Mode" elements, in this order.
enum Fault {
  // Each value is also an index into kFaultNames, so a new fault needs its name at the same
  // position there, and kFaultCount must stay last.
  kNone, kLeaveBlend, kLeaveTexture, kLeaveViewport, kInvalidColour, kLeaveFramebuffer,
  kBadNamePadding, kDefaultOutOfRange, kUnknownCodeSucceeds, kNullHandleCrash, kSharedInstanceState,
  kLeakGlObjects, kLeakMemory, kFailLargeFrame, kIgnorePadding, kIgnoreViewportOffset, kHangOnNanTime,
  kFailNanParameter, kFailAfterResize, kGlError, kDrawOutside, kHalfWritten, kSlowFrame, kSlowStart,
  kCrashOnInfiniteParameter, kIgnoreViewportOffsetOnce, kFaultCount
};
const char* const kFaultNames[kFaultCount] = {
    "none", "leave-blend", "leave-texture", "leave-viewport", "invalid-colour", "leave-framebuffer",
    "bad-name-padding", "default-out-of-range", "unknown-code-succeeds", "null-handle-crash",
    "shared-instance-state", "leak-gl-objects", "leak-memory", "fail-large-frame", "ignore-padding",
    "ignore-viewport-offset", "hang-on-nan-time", "fail-nan-parameter", "fail-after-resize", "gl-error",
    "draw-outside", "half-written", "slow-frame", "slow-start", "crash-on-infinite-parameter",
    "ignore-viewport-offset-once"};

// The environment's fault, or -1 when QS_FAKE_FAULT is unset or empty. An unknown
// name counts as none, so a typo shows as a clean run rather than a crash.
int EnvironmentFault() {
  const char* name = std::getenv("QS_FAKE_FAULT");
  if (!name || !*name) return -1;
  // The position of the match is the fault itself: "leave-texture" is found at index 2, which is
  // kLeaveTexture.
  for (int f = 0; f < kFaultCount; ++f)
    if (!std::strcmp(name, kFaultNames[f])) return f;
  return kNone;
}

// The range is what the plug-in reports to the host; setting a parameter does not enforce it. An
// empty element list is reported as one element with an empty name.
struct Param {
  const char* name;
  const char* displayName;
  FFUInt32 type;
  float defaultValue;
  float min, max;
  std::vector<const char*> elements;
  const char* group;
};

// The row number is the parameter number the host uses, so rows and ParamIndex must be kept in the
// same order.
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
// The zero-initialised record leaves unset fields at zero, and strncpy fills the rest of the name
// field with zeros, which is the padding that the "bad-name-padding" fault spoils.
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
// The host receives pointers into this object, so it lives as long as the library. It is not const
// because one fault rewrites the name in place.
Registration gRegistration = MakeRegistration();
// Blocks added for "leak-memory" stay here after their instance is gone, so memory grows with each
// instantiation.
std::vector<std::vector<char>> gLeakedMemory;
LogCallbackFn gLog = nullptr;

// The quad needs no vertex buffer: vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1) and
// (1,1), which a triangle strip turns into a full viewport.
const char* const kVertex = R"(#version 410 core
out vec2 uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

// Scaling uv by maxUV limits sampling to the used part of a padded texture. The invalid colour has
// alpha 0.2 with colour channels of 1.0, which no premultiplied pixel can have.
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

struct Instance;
// With the "shared-instance-state" fault every write lands in the newest instance.
Instance* gNewest = nullptr;
// With "ignore-viewport-offset-once" only the process's first instance given
// an offset viewport ignores it, as a plug-in's own clock can make one try
// differ by chance.
bool gOffsetIgnoredOnce = false;

// One is allocated per kInstantiateGL and its address is the handle the host passes back, until
// kDeinstantiateGL deletes it. Text lives in label, so the text parameter's slot in values is not
// what the host reads.
struct Instance {
  float values[kParamCount] = {};
  std::string label;
  double hostTime = 0.0;
  float bpm = 120.0f, phase = 0.0f;
  FFGLViewportStruct viewport{};
  GLuint program = 0, vertexArray = 0;
  int frames = 0;
  int fault = -1;  // from the environment at instantiation; -1: the parameters decide
  bool resized = false;
  bool ignoresOffset = false;  // the instance "ignore-viewport-offset-once" picked

  // An environment fault of "none" is 0, not -1, so it still overrides Fault_Mode. Otherwise the
  // option's value is truncated to an enum value, so 2.0 gives kLeaveTexture.
  int ActiveFault() const { return fault >= 0 ? fault : static_cast<int>(values[kFaultMode]); }
  // Frame raises the counter before asking, so the first counted call is 1 and the default of 0
  // matches no call.
  bool FailsFrame() const { return fault < 0 && frames == static_cast<int>(values[kFailFrame]); }
};

// Needs the host's GL context to be current. GLEW's function pointers are null until loaded, so
// testing one of them makes the loading happen only when it is still needed.
bool SetUpGl(Instance* in) {
  if (!glCreateShader) {
    glewExperimental = GL_TRUE;
    glewInit();
    // glewInit can leave an error behind in a core context; draining it here keeps the host from
    // finding it later and blaming a frame.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  if (!glCreateShader) return false;
  in->program = harness::BuildGlProgram(kVertex, kFragment, nullptr);
  if (!in->program) return false;
  // A core context refuses to draw without a bound vertex array, even though this one has no
  // attributes.
  glGenVertexArrays(1, &in->vertexArray);
  return true;
}

// Zero names are skipped, so this also cleans up after a SetUpGl that stopped halfway.
void TearDownGl(Instance* in) {
  if (in->program) glDeleteProgram(in->program);
  if (in->vertexArray) glDeleteVertexArrays(1, &in->vertexArray);
}

// The faults that fail, crash or delay come first, before any GL state is touched. Then the
// picture is drawn and the state put back, and only after that are the state-leaving faults
// applied.
FFResult Frame(Instance* in, const ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0]) return kFFFail;
  const FFGLTextureStruct& t = *frame->inputTextures[0];
  const int fault = in->ActiveFault();
  // Calls without a usable input texture have already returned and are not counted, so Fail_Frame
  // = 3 fails the third call that had one.
  ++in->frames;
  if (in->FailsFrame()) return kFFFail;
  const FFGLViewportStruct& v = in->viewport;
  if (fault == kFailLargeFrame && v.width > 2048) return kFFFail;
  if (fault == kFailNanParameter && std::isnan(in->values[kGain])) return kFFFail;
  if (fault == kCrashOnInfiniteParameter && std::isinf(in->values[kGain])) std::raise(SIGSEGV);
  if (fault == kFailAfterResize && in->resized) return kFFFail;
  // This never returns, so the host has to stop the call from outside. Sleeping keeps the hang
  // from using a processor core.
  if (fault == kHangOnNanTime && std::isnan(in->hostTime))
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  if (fault == kSlowFrame) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  if (fault == kSlowStart && in->frames == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // A well-behaved plug-in keeps a hostile value from reaching its shader.
  float gain = std::isfinite(in->values[kGain]) ? std::clamp(in->values[kGain], 0.0f, 2.0f) : 1.0f;
  // With an environment fault set, even "none", Show_Beat is ignored, so sweeping it to its
  // maximum leaves the picture alone.
  const bool showBeat = in->fault < 0 && in->values[kShowBeat] > 0.5f;
  // The viewport is read from GL rather than taken from the instance, so drawing follows the
  // offset the host has set for this frame, and the same values are used to restore it.
  GLint hostViewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, hostViewport);
  // The first instance to see a nonzero offset sets both flags: its own makes it ignore offsets in
  // later frames too, and the global one keeps other instances from being picked.
  if (fault == kIgnoreViewportOffsetOnce && !gOffsetIgnoredOnce && (hostViewport[0] || hostViewport[1]))
    gOffsetIgnoredOnce = in->ignoresOffset = true;
  if (fault == kIgnoreViewportOffset || in->ignoresOffset) glViewport(0, 0, hostViewport[2], hostViewport[3]);
  // Only the lower half is drawn, rounded up so that something is always covered: a height of 5
  // gives 3 rows and a height of 1 gives 1.
  if (fault == kHalfWritten) glViewport(hostViewport[0], hostViewport[1], hostViewport[2], (hostViewport[3] + 1) / 2);
  GLint hostUnit = GL_TEXTURE0;
  // Saved because drawing switches to unit 0, and the host's active unit has to be put back
  // afterwards.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &hostUnit);
  glUseProgram(in->program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t.Handle);
  glUniform1i(glGetUniformLocation(in->program, "inputTexture"), 0);
  // A 640-wide picture in a 1024-wide texture gives a maxUV.x of 0.625. Using 1.0 instead squeezes
  // the padding into the picture.
  if (fault == kIgnorePadding)
    glUniform2f(glGetUniformLocation(in->program, "maxUV"), 1.0f, 1.0f);
  else
    glUniform2f(glGetUniformLocation(in->program, "maxUV"), float(t.Width) / float(t.HardwareWidth),
                float(t.Height) / float(t.HardwareHeight));
  glUniform1f(glGetUniformLocation(in->program, "gain"), gain);
  glUniform1i(glGetUniformLocation(in->program, "invalid"), fault == kInvalidColour);
  // Removing the whole seconds leaves the fraction, so a host time of 12.75 sends 0.75 as blue.
  const double second = in->hostTime - static_cast<double>(static_cast<long long>(in->hostTime));
  glUniform4f(glGetUniformLocation(in->program, "beat"), in->bpm / 1000.0f, in->phase, static_cast<float>(second),
              showBeat ? 1.0f : 0.0f);
  glBindVertexArray(in->vertexArray);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (fault == kDrawOutside) {  // one pixel just right of the viewport's top row
    // With a host viewport at (10, 20) of 100 by 50, the extra pixel lands at (110, 69).
    glViewport(hostViewport[0] + hostViewport[2], hostViewport[1] + hostViewport[3] - 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  // These faults are meant to show in the pixels alone, so the viewport is restored to keep them
  // from also looking like "leave-viewport".
  if (fault == kIgnoreViewportOffset || in->ignoresOffset || fault == kHalfWritten || fault == kDrawOutside)
    glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
  glBindVertexArray(0);
  // This must come before the active unit is restored, or it would unbind a texture on the host's
  // unit and leave the input bound on unit 0.
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glActiveTexture(GLenum(hostUnit));  // as the real plug-in does
  // Runs after the clean-up, which would otherwise undo some of these changes before the host
  // could see them.
  switch (fault) {
    case kLeaveBlend: glEnable(GL_BLEND); break;
    // Leaves two traces: unit 3 stays active and keeps the input texture bound.
    case kLeaveTexture: glActiveTexture(GL_TEXTURE3); glBindTexture(GL_TEXTURE_2D, t.Handle); break;
    case kLeaveViewport: glViewport(0, 0, 1, 1); break;
    case kLeaveFramebuffer: glBindFramebuffer(GL_FRAMEBUFFER, 0); break;
    case kGlError: glEnable(GL_TEXTURE_2D); break;  // no such capability in a core context
    default: break;
  }
  return kFFSuccess;
}

FFResult Word(FFUInt32 v) { return v; }
// Copies the bit pattern rather than converting the number: 1.0f is returned as 0x3F800000, not as
// 1.
FFResult FloatWord(float f) {
  FFUInt32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
// The host reads the memory after the call has returned, so only pointers to static data or to
// something owned by a live instance may be passed here.
FFResult PointerWord(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Writes at most maxToWrite bytes and no terminator: "Look" fills four bytes and leaves the fifth
// as the caller had it, so the caller must clear the buffer or track the length.
FFResult CopyText(const char* text, GetStringStruct* q) {
  if (!q || q->maxToWrite == 0) return kFFFail;
  const std::size_t n = std::min<std::size_t>(std::strlen(text), q->maxToWrite);
  std::memcpy(q->buffer, text, n);
  return kFFSuccess;
}

// The first switch answers codes that need no instance; the rest pass a null check before reaching
// the second. The environment is read on every call, but an instance keeps the fault it was
// created with.
FFResult Dispatch(FFUInt32 code, FFMixed input, Instance* in) {
  // Meaningful only for codes whose input is a plain number. Codes that take a pointer read
  // input.pointer and must not rely on index or valid.
  const FFUInt32 index = input.uint32;
  const bool valid = index < kParamCount;
  const int fault = EnvironmentFault();
  switch (code) {
    case ffcode::kGetInfo:
      // The literal is exactly 16 bytes: "Fake", a zero, "Host Check" and the closing zero. The
      // name still reads as "Fake", but text follows its terminator. The change lasts for the rest
      // of the process.
      if (fault == kBadNamePadding) std::memcpy(gRegistration.info.PluginName, "Fake\0Host Check", 16);
      return PointerWord(&gRegistration.info);
    case 1:
      if (fault == kUnknownCodeSucceeds) return kFFSuccess;
      return kFFFail;
    case ffcode::kGetExtendedInfo: return PointerWord(&gRegistration.extended);
    case ffcode::kInitialise:
    case ffcode::kDeinitialise: return kFFSuccess;
    case ffcode::kGetNumParameters: return Word(kParamCount);
    case ffcode::kGetParameterName: return valid ? PointerWord(kParams[index].name) : 0;
    case ffcode::kGetParameterDefault:
      if (!valid) return kFFFail;
      // Gain declares a maximum of 2.0, so 3.0 breaks the reported range.
      if (fault == kDefaultOutOfRange && index == kGain) return FloatWord(3.0f);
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
      // The two codes fail differently: a name is a pointer, so a bad request gets null, while a
      // value request gets kFFFail.
      if (q->ParameterNumber >= kParamCount) return code == ffcode::kGetParameterElementName ? 0 : kFFFail;
      const Param& p = kParams[q->ParameterNumber];
      const std::size_t n = std::max<std::size_t>(1, p.elements.size());
      if (q->ElementNumber >= n) return code == ffcode::kGetParameterElementName ? 0 : kFFFail;
      // An element's value is its own index, which is what lets ActiveFault turn the chosen
      // Fault_Mode element straight into a Fault.
      if (code == ffcode::kGetParameterElementValue) return FloatWord(float(q->ElementNumber));
      return PointerWord(p.elements.empty() ? "" : p.elements[q->ElementNumber]);
    }
    case ffcode::kGetRange: {
      auto* r = static_cast<GetRangeStruct*>(input.pointer);
      // An unknown parameter still succeeds and gets the plain range 0 to 1.
      r->min = r->parameterNumber < kParamCount ? kParams[r->parameterNumber].min : 0.0f;
      r->max = r->parameterNumber < kParamCount ? kParams[r->parameterNumber].max : 1.0f;
      return kFFSuccess;
    }
    case ffcode::kGetParameterVisibility: return valid ? 1 : kFFFail;
    case ffcode::kGetParameterGroup: {
      auto* q = static_cast<GetStringStruct*>(input.pointer);
      // An unknown parameter number succeeds with the buffer left untouched, provided there is
      // room to write. A null request falls through to CopyText, which rejects it.
      if (q && q->parameterNumber >= kParamCount) return q->maxToWrite ? kFFSuccess : kFFFail;
      return CopyText(q ? kParams[q->parameterNumber].group : "", q);
    }
    case ffcode::kInstantiateGL: {
      if (!input.pointer) return kFFFail;
      auto* created = new Instance();
      created->viewport = *static_cast<const FFGLViewportStruct*>(input.pointer);
      // Defaults are set here so that a host that sets no parameters still draws at a gain of 1.0.
      for (FFUInt32 i = 0; i < kParamCount; ++i) created->values[i] = kParams[i].defaultValue;
      created->label = "fake";
      // Fixed for the instance's lifetime, so changing the environment later affects only
      // instances created after that.
      created->fault = fault;
      gNewest = created;
      if (!SetUpGl(created)) {
        TearDownGl(created);
        delete created;
        return kFFFail;
      }
      if (fault == kLeakGlObjects) {
        // Generating a name only reserves it; the first bind creates the buffer object. It is then
        // unbound so that the leak is the only trace, one buffer per instance.
        GLuint leaked = 0;
        glGenBuffers(1, &leaked);
        glBindBuffer(GL_ARRAY_BUFFER, leaked);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
      }
      // The shift gives 262144 bytes, and filling them makes the memory really used rather than
      // just reserved.
      if (fault == kLeakMemory) gLeakedMemory.emplace_back(std::size_t(256) << 10, 'x');
      return PointerWord(created);
    }
    default: break;
  }
  // With "null-handle-crash", only kGetParameter gets past this test, and reading a valid
  // parameter then goes through the null instance.
  if (!in && !(fault == kNullHandleCrash && code == ffcode::kGetParameter)) return kFFFail;
  switch (code) {
    case ffcode::kDeinstantiateGL:
      // Clearing the pointer keeps later shared writes from reaching a deleted instance; they fall
      // back to the instance they were sent to.
      if (gNewest == in) gNewest = nullptr;
      TearDownGl(in);
      delete in;
      return kFFSuccess;
    case ffcode::kSetParameter: {
      const auto* w = static_cast<const SetParameterStruct*>(input.pointer);
      if (w->ParameterNumber >= kParamCount) return kFFFail;
      if (kParams[w->ParameterNumber].type == fftype::kText) {
        const char* text = static_cast<const char*>(w->NewParameterValue.pointer);
        // The text is copied, so the host may free its string after the call. Null is stored as an
        // empty label.
        in->label = text ? text : "";
      } else {
        // Only numeric values are redirected by the shared-state fault. The value is stored
        // unchecked, even NaN or infinity, and Frame replaces or clamps the gain when it draws.
        Instance* target = in->fault == kSharedInstanceState && gNewest ? gNewest : in;
        target->values[w->ParameterNumber] = w->NewParameterValue.float32;
      }
      return kFFSuccess;
    }
    case ffcode::kGetParameter:
      if (!valid) return FloatWord(0.0f);
      // The pointer stays good only until the label is next set or the instance is deleted.
      if (kParams[index].type == fftype::kText) return PointerWord(in->label.c_str());
      // The echo parameters report what the host last sent, not what was written to them. Under an
      // environment fault they return the stored value like any other parameter.
      if (in->fault < 0 && index == kSeenTime) return FloatWord(float(in->hostTime));
      if (in->fault < 0 && index == kSeenBpm) return FloatWord(in->bpm);
      if (in->fault < 0 && index == kSeenPhase) return FloatWord(in->phase);
      return FloatWord(in->values[index]);
    case ffcode::kGetParameterDisplay: {
      // One buffer serves every instance, so the host must copy the text before asking again.
      // Longer text is cut to 15 characters; 1000000.000000 takes 14 and fits.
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
    case ffcode::kResize: {
      const auto* v = static_cast<const FFGLViewportStruct*>(input.pointer);
      if (!v) return kFFFail;
      // Once set, the flag stays, even if the original size returns. Only a change of width or
      // height counts; moving the viewport or repeating the same size does not.
      in->resized = in->resized || v->width != in->viewport.width || v->height != in->viewport.height;
      in->viewport = *v;
      return kFFSuccess;
    }
    case ffcode::kConnect:
    case ffcode::kDisconnect:
    case ffcode::kSetHostInfo:
    case ffcode::kSetSampleRate: return kFFSuccess;
    // The plug-in has a single input, number 0, which is always reported as in use.
    case ffcode::kGetInputStatus: return index == 0 ? 1 : kFFFail;
    case ffcode::kGetParameterEvents: {
      auto* q = static_cast<GetParamEventsStruct*>(input.pointer);
      if (!q) return kFFFail;
      // No parameter changes on the plug-in's side, so the host is told there are no events to
      // collect.
      q->numEvents = 0;
      return kFFSuccess;
    }
    case ffcode::kProcessOpenGL: return Frame(in, static_cast<const ProcessOpenGLStruct*>(input.pointer));
    default: return kFFFail;
  }
}

}  // namespace

// The handle is the address returned by kInstantiateGL, cast back unchecked, so the host must not
// use it after kDeinstantiateGL. Null is allowed for the codes that need no instance.
QS_FAKE_EXPORT FFResult plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  return Dispatch(code, input, static_cast<Instance*>(instance));
}

QS_FAKE_EXPORT void SetLogCallback(LogCallbackFn callback) { gLog = callback; }
