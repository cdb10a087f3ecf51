/*
 * Turns typed host requests into calls on a plug-in's single entry point and decodes the one
 * result word that comes back. A request is packed as a number or as a pointer to a record on the
 * caller's stack, passes through Call, which is the one place plugMain_ is invoked, and returns as
 * a count, float, pointer, text or raw status. Load must succeed before anything else, and the
 * object then owns the open library, so pointers into the plug-in's memory must not outlive it.
 * Failure is the value kFFFail, which the decoding wrappers mostly turn into an empty optional, a
 * null or a zero.
 */
#include "hosting/PluginLoader.h"

#include <algorithm>
#include <cstring>

#include "os/HostOs.h"

namespace harness {

namespace {

// Clears the whole word before storing the 32-bit value, so bytes the value does not cover reach
// the plug-in as zero and not as leftovers.
FFMixed Value(FFUInt32 v) {
  FFMixed m;
  m.word = 0;
  m.uint32 = v;
  return m;
}

// The const is cast away because the record field is a plain pointer. Some codes write their
// answer back through it, so a caller expecting an answer must pass a record that is really
// mutable.
FFMixed Pointer(const void* p) {
  FFMixed m;
  m.word = 0;
  m.pointer = const_cast<void*>(p);
  return m;
}

// The failure test is made on the full result word, before the cast narrows it to 32 bits. An
// answer of 0 stays a valid count, distinct from the empty optional.
std::optional<FFUInt32> Count(FFResult r) {
  if (r == kFFFail) return std::nullopt;
  return static_cast<FFUInt32>(r);
}

}  // namespace

// Reinterprets the bits instead of converting the number: a low half of 0x3F800000 gives 1.0f, not
// 1065353216.0f. memcpy does this without breaking the aliasing rules. The failure value is not
// detected here, so callers compare with kFFFail first where it matters.
float ResultAsFloat(FFResult result) {
  const FFUInt32 low = static_cast<FFUInt32>(result);
  float f;
  std::memcpy(&f, &low, sizeof f);
  return f;
}

// The text is not copied; the pointer is the one the plug-in returned, so its lifetime is the
// plug-in's business.
const char* ResultAsText(FFResult result) {
  if (result == kFFFail) return nullptr;
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(result));
}

std::unique_ptr<PluginLoader> PluginLoader::Load(const std::string& path, std::string* whyNot) {
  std::string why;
  auto library = DynamicLibrary::Open(path, &why);
  if (!library) {
    if (whyNot) *whyNot = "cannot load " + path + ": " + why;
    return nullptr;
  }
  auto plugMain = reinterpret_cast<PlugMainFn>(library->Symbol("plugMain"));
  // On this exit the library handle is released by its unique_ptr, and no PluginLoader exists yet,
  // so no deinitialise is sent.
  if (!plugMain) {
    if (whyNot) *whyNot = path + " exports no plugMain";
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique here.
  std::unique_ptr<PluginLoader> self(new PluginLoader());
  self->path_ = path;
  self->plugMain_ = plugMain;
  self->setLogCallback_ = reinterpret_cast<SetLogCallbackFn>(library->Symbol("SetLogCallback"));
  // Moved last, because the symbol lookups above still go through the local handle. Initialise is
  // not sent here; that is left to the caller.
  self->library_ = std::move(library);
  return self;
}

PluginLoader::~PluginLoader() {
  // The destructor body runs before the members are destroyed, so library_ is still open and
  // plugMain_ still points at loaded code during this call.
  if (plugMain_) Deinitialise();
}

FFResult PluginLoader::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
  return plugMain_(code, input, instance);
}

FFResult PluginLoader::CallWithValue(FFUInt32 code, FFUInt32 value, FFInstanceID instance) const {
  return Call(code, Value(value), instance);
}

FFResult PluginLoader::CallWithPointer(FFUInt32 code, const void* record, FFInstanceID instance) const {
  return Call(code, Pointer(record), instance);
}

void PluginLoader::SetLogCallback(LogCallbackFn callback) const {
  // The export is optional; without it the callback is silently dropped. HasLogCallbackEntry tells
  // the two cases apart.
  if (setLogCallback_) setLogCallback_(callback);
}

// --- description ---------------------------------------------------------------

const PluginInfoStruct* PluginLoader::Info() const {
  const FFResult r = CallWithValue(ffcode::kGetInfo, 0);
  if (r == kFFFail) return nullptr;
  return reinterpret_cast<const PluginInfoStruct*>(static_cast<std::uintptr_t>(r));
}

const PluginExtendedInfoStruct* PluginLoader::ExtendedInfo() const {
  const FFResult r = CallWithValue(ffcode::kGetExtendedInfo, 0);
  if (r == kFFFail) return nullptr;
  return reinterpret_cast<const PluginExtendedInfoStruct*>(static_cast<std::uintptr_t>(r));
}

FFResult PluginLoader::Initialise() const { return CallWithValue(ffcode::kInitialise, 0); }
// The destructor sends this code as well, so after an explicit call the plug-in receives it a
// second time.
FFResult PluginLoader::Deinitialise() const { return CallWithValue(ffcode::kDeinitialise, 0); }

FFResult PluginLoader::Capability(FFUInt32 capability) const {
  return CallWithValue(ffcode::kGetPluginCaps, capability);
}

FFUInt32 PluginLoader::ParameterCount() const {
  // A failed query reads as 0 parameters, so a loop over the count simply does nothing.
  return Count(CallWithValue(ffcode::kGetNumParameters, 0)).value_or(0);
}

const char* PluginLoader::ParameterName(FFUInt32 index) const {
  return ResultAsText(CallWithValue(ffcode::kGetParameterName, index));
}

std::optional<float> PluginLoader::ParameterDefault(FFUInt32 index) const {
  // The same code answers with float bits or with a text pointer, depending on the parameter's
  // type. Check ParameterType first, then choose this method or ParameterDefaultText.
  const FFResult r = CallWithValue(ffcode::kGetParameterDefault, index);
  if (r == kFFFail) return std::nullopt;
  return ResultAsFloat(r);
}

const char* PluginLoader::ParameterDefaultText(FFUInt32 index) const {
  return ResultAsText(CallWithValue(ffcode::kGetParameterDefault, index));
}

std::optional<FFUInt32> PluginLoader::ParameterType(FFUInt32 index) const {
  return Count(CallWithValue(ffcode::kGetParameterType, index));
}

std::optional<FFUInt32> PluginLoader::ParameterUsage(FFUInt32 index) const {
  return Count(CallWithValue(ffcode::kGetParameterUsage, index));
}

ParamRange PluginLoader::ParameterRange(FFUInt32 index, FFResult* status) const {
  // The plug-in fills min and max in place. If it leaves the record untouched, the caller gets
  // 0..0, and only the status shows whether the call succeeded.
  GetRangeStruct record{index, 0.0f, 0.0f};
  const FFResult r = CallWithPointer(ffcode::kGetRange, &record);
  if (status) *status = r;
  return {record.min, record.max};
}

namespace {
// Shared by the group and display name queries. The result is an owned copy that ends at the first
// zero byte. With bufferSize 4, a plug-in that writes the four bytes "Opac" leaves the fifth byte
// zero, so the text is "Opac".
std::optional<std::string> TextQuery(const PluginLoader& p, FFUInt32 code, FFUInt32 index,
                                     FFUInt32 bufferSize, FFInstanceID instance) {
  // The plug-in copies without a terminator; a zeroed buffer one byte longer
  // than announced always ends the text.
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize) + 1, '\0');
  GetStringStruct query{};
  query.parameterNumber = index;
  query.buffer = buffer.data();
  query.maxToWrite = bufferSize;
  // Stricter than the other wrappers: anything except kFFSuccess counts as no answer, not just
  // kFFFail.
  if (p.CallWithPointer(code, &query, instance) != kFFSuccess) return std::nullopt;
  return std::string(buffer.data());
}
}  // namespace

std::optional<std::string> PluginLoader::ParameterGroup(FFUInt32 index, FFUInt32 bufferSize) const {
  return TextQuery(*this, ffcode::kGetParameterGroup, index, bufferSize, nullptr);
}

const char* PluginLoader::OptionalInfoText() const {
  return ResultAsText(CallWithValue(ffcode::kGetPluginShortName, 0));
}

FFUInt32 PluginLoader::FileExtensionCount(FFUInt32 index) const {
  return Count(CallWithValue(ffcode::kGetNumFileExtensions, index)).value_or(0);
}

const char* PluginLoader::FileExtension(FFUInt32 index, FFUInt32 extension) const {
  GetListEntryStruct query{index, extension};
  return ResultAsText(CallWithPointer(ffcode::kGetFileExtension, &query));
}

FFUInt32 PluginLoader::IntegerEntryCount(FFUInt32 index) const {
  return Count(CallWithValue(ffcode::kGetNumIntegerEntries, index)).value_or(0);
}

std::optional<FFUInt32> PluginLoader::IntegerEntry(FFUInt32 index, FFUInt32 entry) const {
  GetListEntryStruct query{index, entry};
  return Count(CallWithPointer(ffcode::kGetIntegerEntry, &query));
}

FFResult PluginLoader::Thumbnail(GetThumbnailStruct* record) const {
  return CallWithPointer(ffcode::kGetThumbnail, record);
}

std::optional<FFUInt32> PluginLoader::ElementCount(FFUInt32 index, FFInstanceID instance) const {
  // Unlike FileExtensionCount and IntegerEntryCount, a failure stays distinguishable from a count
  // of 0.
  return Count(CallWithValue(ffcode::kGetNumParameterElements, index, instance));
}

const char* PluginLoader::ElementName(FFUInt32 index, FFUInt32 element, FFInstanceID instance) const {
  GetListEntryStruct query{index, element};
  return ResultAsText(CallWithPointer(ffcode::kGetParameterElementName, &query, instance));
}

std::optional<float> PluginLoader::ElementValue(FFUInt32 index, FFUInt32 element,
                                                FFInstanceID instance) const {
  GetListEntryStruct query{index, element};
  const FFResult r = CallWithPointer(ffcode::kGetParameterElementValue, &query, instance);
  if (r == kFFFail) return std::nullopt;
  return ResultAsFloat(r);
}

std::optional<bool> PluginLoader::Visible(FFUInt32 index, FFInstanceID instance) const {
  const FFResult r = CallWithValue(ffcode::kGetParameterVisibility, index, instance);
  if (r == kFFFail) return std::nullopt;
  // Any non-zero answer means visible. An empty optional means the query failed, which is not the
  // same as hidden.
  return r != 0;
}

// --- instances -------------------------------------------------------------------

FFInstanceID PluginLoader::Instantiate(const FFGLViewportStruct& viewport) const {
  // The returned handle goes with later per-instance calls and must be given back through
  // Deinstantiate before this loader is destroyed.
  const FFResult r = CallWithPointer(ffcode::kInstantiateGL, &viewport);
  if (r == kFFFail) return nullptr;
  return reinterpret_cast<FFInstanceID>(static_cast<std::uintptr_t>(r));
}

FFResult PluginLoader::Deinstantiate(FFInstanceID instance) const {
  return CallWithValue(ffcode::kDeinstantiateGL, 0, instance);
}

FFResult PluginLoader::SetParameter(FFInstanceID instance, FFUInt32 index, float value) const {
  SetParameterStruct write{};
  write.ParameterNumber = index;
  // The union is cleared first for the same reason as in Value: the float need not cover the whole
  // word.
  write.NewParameterValue.word = 0;
  write.NewParameterValue.float32 = value;
  return CallWithPointer(ffcode::kSetParameter, &write, instance);
}

// Uses the same code and record as SetParameter, but the value field carries a pointer. Nothing in
// the record says which it is, so the parameter must be a text or file kind.
FFResult PluginLoader::SetParameterText(FFInstanceID instance, FFUInt32 index, const char* text) const {
  SetParameterStruct write{};
  write.ParameterNumber = index;
  write.NewParameterValue.word = 0;
  write.NewParameterValue.pointer = const_cast<char*>(text);
  return CallWithPointer(ffcode::kSetParameter, &write, instance);
}

float PluginLoader::GetParameter(FFInstanceID instance, FFUInt32 index) const {
  // A failed call is decoded like any other word; use GetParameterRaw when the failure must be
  // seen.
  return ResultAsFloat(GetParameterRaw(instance, index));
}

FFResult PluginLoader::GetParameterRaw(FFInstanceID instance, FFUInt32 index) const {
  return CallWithValue(ffcode::kGetParameter, index, instance);
}

const char* PluginLoader::ParameterDisplayText(FFInstanceID instance, FFUInt32 index) const {
  return ResultAsText(CallWithValue(ffcode::kGetParameterDisplay, index, instance));
}

std::optional<std::string> PluginLoader::ParameterDisplayName(FFInstanceID instance, FFUInt32 index,
                                                              FFUInt32 bufferSize) const {
  return TextQuery(*this, ffcode::kGetParameterDisplayName, index, bufferSize, instance);
}

FFResult PluginLoader::SetElementValue(FFInstanceID instance, FFUInt32 index, FFUInt32 element,
                                       float value) const {
  // Here the value travels as a plain float in the record, not inside the mixed field SetParameter
  // uses.
  SetParameterElementValueStruct write{index, element, value};
  return CallWithPointer(ffcode::kSetParameterElementValue, &write, instance);
}

std::vector<ParamEventStruct> PluginLoader::TakeParameterEvents(FFInstanceID instance, FFUInt32 maxEvents,
                                                                FFUInt32* pendingCount) const {
  std::vector<ParamEventStruct> events(maxEvents);
  GetParamEventsStruct query{};
  // numEvents works in both directions: it announces the room in the buffer and is read back below
  // as the plug-in's count.
  query.numEvents = maxEvents;
  query.events = maxEvents ? events.data() : nullptr;
  CallWithPointer(ffcode::kGetParameterEvents, &query, instance);
  // Reported before clamping, so it may exceed the number of events returned.
  if (pendingCount) *pendingCount = query.numEvents;
  // Clamping keeps the vector within what was allocated. With maxEvents 8, an answer of 3 returns
  // 3 events and an answer of 12 returns 8; with maxEvents 0 the result is empty and only the
  // count is of use.
  events.resize(maxEvents ? std::min(query.numEvents, maxEvents) : 0);
  return events;
}

FFResult PluginLoader::SetTime(FFInstanceID instance, double seconds) const {
  // Passes the address of the by-value parameter, which is valid only until this call returns.
  return CallWithPointer(ffcode::kSetTime, &seconds, instance);
}

FFResult PluginLoader::SetBeat(FFInstanceID instance, float bpm, float barPhase) const {
  SetBeatinfoStruct beat{bpm, barPhase};
  return CallWithPointer(ffcode::kSetBeatInfo, &beat, instance);
}

FFResult PluginLoader::SetHostInfo(FFInstanceID instance, const char* name, const char* version) const {
  SetHostinfoStruct info{name, version};
  return CallWithPointer(ffcode::kSetHostInfo, &info, instance);
}

FFResult PluginLoader::SetSampleRate(FFInstanceID instance, FFUInt32 rate) const {
  return CallWithValue(ffcode::kSetSampleRate, rate, instance);
}

FFResult PluginLoader::Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const {
  return CallWithPointer(ffcode::kResize, &viewport, instance);
}

FFResult PluginLoader::Connect(FFInstanceID instance) const {
  return CallWithValue(ffcode::kConnect, 0, instance);
}

FFResult PluginLoader::Disconnect(FFInstanceID instance) const {
  return CallWithValue(ffcode::kDisconnect, 0, instance);
}

FFResult PluginLoader::InputStatus(FFInstanceID instance, FFUInt32 input) const {
  return CallWithValue(ffcode::kGetInputStatus, input, instance);
}

FFResult PluginLoader::EnableCapability(FFInstanceID instance, FFUInt32 capability) const {
  return CallWithValue(ffcode::kEnablePluginCap, capability, instance);
}

FFResult PluginLoader::ProcessFrame(FFInstanceID instance, const ProcessOpenGLStruct& frame) const {
  return CallWithPointer(ffcode::kProcessOpenGL, &frame, instance);
}

FFResult PluginLoader::ProcessFrame(FFInstanceID instance, FFGLTextureStruct input, FFUInt32 hostFbo) const {
  // The record holds an array of texture pointers, so a one-element array points at the local copy
  // of input. Both live until the nested call has returned.
  FFGLTextureStruct* inputs[1] = {&input};
  ProcessOpenGLStruct frame{};
  // Fields not set below stay zero from the value initialisation above.
  frame.numInputTextures = 1;
  frame.inputTextures = inputs;
  frame.HostFBO = hostFbo;
  return ProcessFrame(instance, frame);
}

}  // namespace harness
