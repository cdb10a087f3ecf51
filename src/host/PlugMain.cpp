// The entry point: answers the host's function codes from the registration,
// the prototype instance or the instance the host names.

#include "host/PlugMain.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "host/FFGLPlugin.h"
#include "host/GlLoader.h"
#include "host/PluginRegistration.h"

namespace {

// Process-wide, taken without locks: hosts make their calls one at a time.
CFFGLPlugin* g_prototype = nullptr;
// Null until SetLogCallback is called, so users of StoredLogCallback have to test it.
LogCallbackFn g_logCallback = nullptr;

FFResult Word(const void* p) { return static_cast<FFResult>(reinterpret_cast<std::uintptr_t>(p)); }
// Goes through MixedFloat because it clears the whole word before storing the float; the bytes the
// float does not cover are then zero. The float's bits are passed on, not its value converted to
// an integer.
FFResult Word(float f) { return MixedFloat(f).word; }
FFResult Word(FFUInt32 v) { return v; }

// One new instance from the factory, or none; a factory that reports failure
// after making something leaves nothing behind.
std::unique_ptr<CFFGLPlugin> MakeInstance(const PluginRegistration& reg) {
  CFFGLPlugin* made = nullptr;
  // Only kFFFail counts as failure. A factory that returns something else without making an
  // instance still yields an empty pointer, so callers test the result.
  if (reg.factory && reg.factory(&made) == kFFFail) {
    delete made;
    made = nullptr;
  }
  return std::unique_ptr<CFFGLPlugin>(made);
}

// Makes the prototype on first use and reuses it afterwards. The initialise hook runs on each
// call, before the prototype is looked at, so it has to bear repetition, and any result but
// kFFSuccess is passed on even when a prototype already exists.
FFResult EnsurePrototype() {
  PluginRegistration* reg = CurrentRegistration();
  if (!reg) return kFFFail;
  if (reg->initialise) {
    const FFResult r = reg->initialise();
    if (r != kFFSuccess) return r;
  }
  if (!g_prototype) g_prototype = MakeInstance(*reg).release();
  return g_prototype ? kFFSuccess : kFFFail;
}

// Lets the host ask about parameters before it has sent kInitialise, since the first question
// creates the prototype.
CFFGLPlugin* Prototype() { return EnsurePrototype() == kFFSuccess ? g_prototype : nullptr; }

// For questions a host may put with or without an instance: an instance answers from its own
// descriptors, which can have changed since creation, and a null handle falls back to the
// prototype.
CFFGLPlugin* Either(FFInstanceID handle) {
  return handle ? static_cast<CFFGLPlugin*>(handle) : Prototype();
}

bool IsTextLike(std::int32_t type) {
  return type == static_cast<std::int32_t>(fftype::kText) ||
         type == static_cast<std::int32_t>(fftype::kFile);
}

FFResult Deinitialise() {
  PluginRegistration* reg = CurrentRegistration();
  if (!reg) return kFFFail;
  delete g_prototype;
  // Without this, EnsurePrototype would hand out the deleted object; with it, a later request
  // builds a new one. The prototype goes before the hook runs, so its destructor can still use
  // what the hook takes down.
  g_prototype = nullptr;
  if (reg->deinitialise) reg->deinitialise();
  return kFFSuccess;
}

// Creates an instance in a fixed order: construct, apply the defaults, load the GL functions, then
// GLSetup. GLSetup can thus rely on every parameter having been set.
FFResult Instantiate(const FFGLViewportStruct* viewport) {
  PluginRegistration* reg = CurrentRegistration();
  if (!reg || !viewport || !reg->factory) return kFFFail;
  CFFGLPlugin* proto = Prototype();
  if (!proto) return kFFFail;
  // Every failure below destroys the new instance before returning.
  std::unique_ptr<CFFGLPlugin> made = MakeInstance(*reg);
  if (!made) return kFFFail;
  // The prototype supplies the list and the default values, the new instance receives them. An
  // index no descriptor has is still sent, as 0.0.
  for (FFUInt32 i = 0; i < proto->ParamCount(); ++i) {
    const ParamDescriptor* d = proto->Descriptor(i);
    const FFResult r = d && IsTextLike(d->type) ? made->SetParamText(i, d->defaultText.c_str())
                                                : made->SetParamFloat(i, d ? d->defaultValue : 0.0f);
    // One refused default abandons the whole instance. The base class setters refuse everything,
    // so an effect with parameters must override them.
    if (r == kFFFail) return kFFFail;
  }
  // This path loads the GL functions only now, so for the first instance neither the factory nor
  // the parameter setters can count on them.
  if (!EnsureGlFunctionsLoaded()) return kFFFail;
  if (made->GLSetup(*viewport) != kFFSuccess) {
    // GLTeardown has to cope with a setup that stopped partway, because it is called here to
    // release whatever GLSetup did create.
    made->GLTeardown();
    return kFFFail;
  }
  // Ownership passes to the host: the pointer is the handle it sends back with later calls, until
  // Deinstantiate deletes it.
  return Word(static_cast<const void*>(made.release()));
}

// Undoes creation in reverse: disconnect first, while the GL resources still exist, then tear
// those down, then delete. The result of OnDisconnect is ignored because the instance goes away
// regardless.
FFResult Deinstantiate(CFFGLPlugin* inst) {
  if (inst->IsConnected()) {
    inst->OnDisconnect();
    inst->SetConnected(false);
  }
  inst->GLTeardown();
  delete inst;
  return kFFSuccess;
}

FFResult Capability(FFUInt32 cap) {
  CFFGLPlugin* proto = Prototype();
  if (!proto) return kFFFail;
  // Without the clamp, a count of -1 would reach the host as a huge unsigned number; it is
  // reported as 0.
  auto nonNegative = [](FFInt32 n) { return static_cast<FFUInt32>(n < 0 ? 0 : n); };
  switch (cap) {
    case ffcap::kSetTime: return proto->IsTimeSupported() ? 1 : 0;
    case ffcap::kMinInputFrames: return nonNegative(proto->MinInputs());
    case ffcap::kMaxInputFrames: return nonNegative(proto->MaxInputs());
    case ffcap::kTopLeftTextureOrientation:
      return proto->IsTopLeftTextureOrientationSupported() ? 1 : 0;
    default: return 0;
  }
}

// Serves a two-step exchange. With no event array it only counts the waiting descriptors, clearing
// nothing; with one, numEvents is the array's capacity on entry and the number written on return.
FFResult ParamEvents(CFFGLPlugin* inst, GetParamEventsStruct* query) {
  inst->PrepareParamEvents();
  std::vector<ParamDescriptor>& list = inst->Descriptors();
  if (!query->events) {
    FFUInt32 n = 0;
    for (const ParamDescriptor& d : list) n += d.eventFlags != 0 ? 1 : 0;
    query->numEvents = n;
    return kFFSuccess;
  }
  FFUInt32 written = 0;
  for (ParamDescriptor& d : list) {
    if (written >= query->numEvents) break;
    if (d.eventFlags == 0) continue;
    query->events[written].paramNumber = static_cast<FFUInt32>(d.index);
    query->events[written].eventFlags = d.eventFlags;
    // Cleared only once copied out, so events that do not fit survive. With three waiting and room
    // for two, this call delivers two and the next one the third.
    d.eventFlags = 0;
    ++written;
  }
  query->numEvents = written;
  return kFFSuccess;
}

// Copies the characters, at most the buffer's size, without a terminator:
// the host hands over a zeroed buffer.
FFResult CopyText(GetStringStruct* query, const ParamDescriptor* d, bool group) {
  if (!query || query->maxToWrite == 0) return kFFFail;
  // An unknown index counts as success and leaves the buffer untouched, so in a zeroed buffer the
  // host reads an empty text.
  if (!d) return kFFSuccess;
  const std::string& text = group ? d->group : d->displayName;
  const std::size_t n = text.size() < query->maxToWrite ? text.size() : query->maxToWrite;
  if (query->buffer && n) std::memcpy(query->buffer, text.data(), n);
  return kFFSuccess;
}

// Each code decides how the input word is read, as a number or as a pointer to a struct, and
// whether the handle is needed. Null handles and null structs are turned away before use, but a
// handle that is not null is taken to be a live instance from Instantiate.
FFResult Dispatch(FFUInt32 code, FFMixed input, FFInstanceID handle) {
  auto* inst = static_cast<CFFGLPlugin*>(handle);
  // Meaningful only for codes that carry a plain number; for the others the cases below read the
  // pointer member instead.
  const FFUInt32 index = input.uint32;

  switch (code) {
    case ffcode::kGetInfo: {
      PluginRegistration* reg = CurrentRegistration();
      return reg ? Word(static_cast<const void*>(&reg->info)) : kFFFail;
    }
    case ffcode::kDeinitialise: return Deinitialise();
    case ffcode::kGetNumParameters: {
      CFFGLPlugin* p = Prototype();
      return p ? Word(p->ParamCount()) : kFFFail;
    }
    case ffcode::kGetParameterName: {
      CFFGLPlugin* p = Prototype();
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      // The answer is a pointer, so an unknown index gives 0, which the host reads as null. The
      // characters belong to the prototype and last no longer than it does.
      return d ? Word(static_cast<const void*>(d->name.c_str())) : 0;
    }
    case ffcode::kGetParameterDefault: {
      CFFGLPlugin* p = Prototype();
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      if (!d) return kFFFail;
      return IsTextLike(d->type) ? Word(static_cast<const void*>(d->defaultText.c_str()))
                                 : Word(d->defaultValue);
    }
    case ffcode::kGetParameterDisplay: return inst ? inst->ParamDisplayText(index).word : kFFFail;
    case ffcode::kSetParameter: {
      const auto* write = static_cast<const SetParameterStruct*>(input.pointer);
      CFFGLPlugin* p = Prototype();
      if (!inst || !write || !p) return kFFFail;
      const FFUInt32 i = write->ParameterNumber;
      const ParamDescriptor* d = p->Descriptor(i);
      // The registered type settles which member of the value union is valid: a pointer for text
      // and file parameters, a float for the others. An unknown index takes the float path, where
      // the instance decides.
      if (d && IsTextLike(d->type)) {
        return inst->SetParamText(i, static_cast<const char*>(write->NewParameterValue.pointer));
      }
      return inst->SetParamFloat(i, write->NewParameterValue.float32);
    }
    case ffcode::kGetParameter: {
      CFFGLPlugin* p = Prototype();
      if (!inst || !p) return kFFFail;
      const ParamDescriptor* d = p->Descriptor(index);
      // Must follow the same split as kSetParameter, so that a value is read back in the form in
      // which it was written.
      if (d && IsTextLike(d->type)) return inst->ParamTextValue(index).word;
      return Word(inst->ParamFloat(index));
    }
    case ffcode::kGetPluginCaps: return Capability(index);
    case ffcode::kGetExtendedInfo: {
      PluginRegistration* reg = CurrentRegistration();
      return reg ? Word(static_cast<const void*>(&reg->extended)) : kFFFail;
    }
    case ffcode::kGetParameterType: {
      CFFGLPlugin* p = Prototype();
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      return d ? Word(static_cast<FFUInt32>(d->type)) : kFFFail;
    }
    case ffcode::kGetInputStatus: return inst ? inst->InputStatus(index) : kFFFail;
    case ffcode::kProcessOpenGL: {
      const auto* frame = static_cast<const ProcessOpenGLStruct*>(input.pointer);
      if (!inst || !frame) return kFFFail;
      // Covers hosts that draw without sending kConnect first. The instance is marked connected
      // whatever OnConnect returns, so this happens once and not on every frame.
      if (!inst->IsConnected()) {
        inst->OnConnect();
        inst->SetConnected(true);
      }
      return inst->ProcessFrame(*frame);
    }
    case ffcode::kInstantiateGL:
      return Instantiate(static_cast<const FFGLViewportStruct*>(input.pointer));
    case ffcode::kDeinstantiateGL: return inst ? Deinstantiate(inst) : kFFFail;
    case ffcode::kSetTime: {
      // Time arrives through a pointer to a double, not in the input word itself.
      const auto* seconds = static_cast<const double*>(input.pointer);
      if (!inst || !seconds) return kFFFail;
      return inst->SetHostTime(*seconds);
    }
    case ffcode::kConnect: {
      if (!inst) return kFFFail;
      const FFResult r = inst->OnConnect();
      // A refused connection leaves the flag clear, so the next frame tries again and
      // Deinstantiate does not disconnect something that never connected.
      if (r != kFFSuccess) return r;
      inst->SetConnected(true);
      return kFFSuccess;
    }
    case ffcode::kDisconnect: {
      if (!inst) return kFFFail;
      const FFResult r = inst->OnDisconnect();
      // If the instance refuses, it stays marked as connected, and Deinstantiate will call
      // OnDisconnect again.
      if (r != kFFSuccess) return r;
      inst->SetConnected(false);
      return kFFSuccess;
    }
    case ffcode::kResize: {
      const auto* viewport = static_cast<const FFGLViewportStruct*>(input.pointer);
      if (!inst || !viewport) return kFFFail;
      return inst->OnResize(*viewport);
    }
    case ffcode::kGetNumParameterElements: {
      CFFGLPlugin* p = Either(handle);
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      return d ? Word(static_cast<FFUInt32>(d->elements.size())) : kFFFail;
    }
    case ffcode::kGetParameterUsage: {
      CFFGLPlugin* p = Prototype();
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      return d ? Word(static_cast<FFUInt32>(d->usage)) : kFFFail;
    }
    case ffcode::kGetPluginShortName: {
      CFFGLPlugin* p = Prototype();
      // The base class has no text and returns null, which reaches the host as 0.
      return p ? Word(static_cast<const void*>(p->OptionalInfoText())) : 0;
    }
    case ffcode::kInitialise: return EnsurePrototype();
    case ffcode::kGetParameterElementName: {
      const auto* q = static_cast<const GetListEntryStruct*>(input.pointer);
      // A null request leaves p and d null as well, so q is not dereferenced on the lines that
      // follow.
      CFFGLPlugin* p = q ? Either(handle) : nullptr;
      const ParamDescriptor* d = p ? p->Descriptor(q->ParameterNumber) : nullptr;
      if (!d || q->ElementNumber >= d->elements.size()) return 0;
      return Word(static_cast<const void*>(d->elements[q->ElementNumber].name.c_str()));
    }
    case ffcode::kGetParameterElementValue: {
      const auto* q = static_cast<const GetListEntryStruct*>(input.pointer);
      CFFGLPlugin* p = q ? Either(handle) : nullptr;
      const ParamDescriptor* d = p ? p->Descriptor(q->ParameterNumber) : nullptr;
      // Fails with kFFFail where the name query returns 0: a value of 0.0 also has the word 0, so
      // 0 could not signal an error here.
      if (!d || q->ElementNumber >= d->elements.size()) return kFFFail;
      return Word(d->elements[q->ElementNumber].value);
    }
    case ffcode::kSetParameterElementValue: {
      const auto* w = static_cast<const SetParameterElementValueStruct*>(input.pointer);
      // Changes the instance's own descriptor only. The prototype and other instances keep their
      // values, and the instance's SetParamFloat is not called, so an effect has to read the
      // element to notice the change.
      ParamDescriptor* d = inst && w ? inst->Descriptor(w->ParameterNumber) : nullptr;
      if (!d || w->ElementNumber >= d->elements.size()) return kFFFail;
      d->elements[w->ElementNumber].value = w->NewParameterValue;
      return kFFSuccess;
    }
    case ffcode::kSetBeatInfo: {
      const auto* beat = static_cast<const SetBeatinfoStruct*>(input.pointer);
      if (!inst || !beat) return kFFFail;
      inst->SetBeat(beat->bpm, beat->barPhase);
      return kFFSuccess;
    }
    case ffcode::kSetHostInfo: {
      const auto* host = static_cast<const SetHostinfoStruct*>(input.pointer);
      if (!inst || !host) return kFFFail;
      inst->SetHostIdentity(host->name, host->version);
      return kFFSuccess;
    }
    case ffcode::kSetSampleRate:
      if (!inst) return kFFFail;
      inst->SetAudioRate(index);
      return kFFSuccess;
    case ffcode::kGetRange: {
      auto* range = static_cast<GetRangeStruct*>(input.pointer);
      CFFGLPlugin* p = Prototype();
      if (!range || !p) return kFFFail;
      const ParamDescriptor* d = p->Descriptor(range->parameterNumber);
      // An unknown index is answered with the range 0 to 1, the same one a new descriptor starts
      // with, and still counts as success.
      range->min = d ? d->minimum : 0.0f;
      range->max = d ? d->maximum : 1.0f;
      return kFFSuccess;
    }
    case ffcode::kGetThumbnail: {
      auto* thumb = static_cast<GetThumbnailStruct*>(input.pointer);
      // There is no thumbnail to give; the zero size says so even to a host that ignores the
      // failure result.
      if (thumb) {
        thumb->width = 0;
        thumb->height = 0;
      }
      return kFFFail;
    }
    case ffcode::kGetNumFileExtensions: {
      CFFGLPlugin* p = Prototype();
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      // An unknown index looks like a parameter without extensions, so a host looping over the
      // count simply does nothing.
      return d ? Word(static_cast<FFUInt32>(d->fileExtensions.size())) : 0;
    }
    case ffcode::kGetFileExtension: {
      const auto* q = static_cast<const GetListEntryStruct*>(input.pointer);
      CFFGLPlugin* p = q ? Prototype() : nullptr;
      const ParamDescriptor* d = p ? p->Descriptor(q->ParameterNumber) : nullptr;
      if (!d || q->ElementNumber >= d->fileExtensions.size()) return 0;
      return Word(static_cast<const void*>(d->fileExtensions[q->ElementNumber].c_str()));
    }
    case ffcode::kGetParameterVisibility: {
      // Asks the instance when there is one, since SetVisible can hide a parameter in one instance
      // and not in another.
      CFFGLPlugin* p = Either(handle);
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      return d ? Word(static_cast<FFUInt32>(d->visible ? 1 : 0)) : kFFFail;
    }
    case ffcode::kGetParameterEvents: {
      auto* query = static_cast<GetParamEventsStruct*>(input.pointer);
      if (!inst || !query) return kFFFail;
      return ParamEvents(inst, query);
    }
    case ffcode::kGetNumIntegerEntries: {
      CFFGLPlugin* p = Prototype();
      const ParamDescriptor* d = p ? p->Descriptor(index) : nullptr;
      return d ? Word(static_cast<FFUInt32>(d->integerList.size())) : 0;
    }
    case ffcode::kGetIntegerEntry: {
      const auto* q = static_cast<const GetListEntryStruct*>(input.pointer);
      CFFGLPlugin* p = q ? Prototype() : nullptr;
      const ParamDescriptor* d = p ? p->Descriptor(q->ParameterNumber) : nullptr;
      if (!d || q->ElementNumber >= d->integerList.size()) return kFFFail;
      return Word(static_cast<FFUInt32>(d->integerList[q->ElementNumber]));
    }
    case ffcode::kEnablePluginCap:
      // Top-left texture orientation is the only capability a host can
      // switch on, and this plug-in does not support it.
      return kFFFail;
    case ffcode::kGetParameterGroup: {
      auto* query = static_cast<GetStringStruct*>(input.pointer);
      // CopyText makes the same test, but the query must be known to be non-null before its
      // parameterNumber is read below.
      if (!query || query->maxToWrite == 0) return kFFFail;
      CFFGLPlugin* p = Prototype();
      if (!p) return kFFFail;
      return CopyText(query, p->Descriptor(query->parameterNumber), true);
    }
    case ffcode::kGetParameterDisplayName: {
      auto* query = static_cast<GetStringStruct*>(input.pointer);
      if (!inst) return kFFFail;
      // Read from the instance, unlike the group, because SetDisplayName may have changed it
      // there. A null query is passed on as it is, and CopyText rejects it.
      return CopyText(query, query ? inst->Descriptor(query->parameterNumber) : nullptr, false);
    }
    default: return kFFFail;
  }
}

}  // namespace

QS_EXPORT FFResult plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  return Dispatch(code, input, instance);
}

QS_EXPORT void SetLogCallback(LogCallbackFn callback) { g_logCallback = callback; }

LogCallbackFn StoredLogCallback() { return g_logCallback; }
