/*
 * Fixes the binary contract through which a host drives the plug-in: one entry point receives a
 * function code, one 64-bit argument and an instance handle, and returns a 64-bit result. Small
 * arguments travel inside the FFMixed word itself, while larger requests pass a pointer to one of
 * the records below. The code alone decides which union member or record applies, since nothing in
 * the word tells them apart. Numeric values, field order and padding are therefore part of the
 * interface.
 */
#pragma once
// The host boundary: the entry-point signature, the fixed result values, the
// function codes and the records hosts exchange with the plug-in. These
// layouts are read by hosts directly, so they are pinned with static_asserts.

#include <cstddef>
#include <cstdint>

using FFUInt32 = std::uint32_t;
using FFInt32 = std::int32_t;
using FFFloat32 = float;

// Every value crossing plugMain is one 64-bit word: a pointer, or a 32-bit
// integer or float in the low half with the upper half zero.
union FFMixed {
  // As the first member, this is what empty braces initialise, so FFMixed{} clears all 64 bits
  // before a 32-bit member is assigned.
  std::uint64_t word;
  void* pointer;
  FFUInt32 uint32;
  FFFloat32 float32;
};
static_assert(sizeof(FFMixed) == 8, "FFMixed is one 64-bit word");

using FFResult = std::uint64_t;
using FFInstanceID = void*;

constexpr FFResult kFFSuccess = 0;
// Only the low 32 bits are set, so comparing with a 64-bit all-ones value would not recognise a
// failure.
constexpr FFResult kFFFail = 0xFFFFFFFFull;

using PlugMainFn = FFResult (*)(FFUInt32 code, FFMixed input, FFInstanceID instance);
using LogCallbackFn = void (*)(const char* message);
using SetLogCallbackFn = void (*)(LogCallbackFn callback);

namespace ffcode {
// The numbering has gaps, such as 2 to 4, so each value is written out and a new name cannot shift
// the others.
enum : FFUInt32 {
  kGetInfo = 0,
  kDeinitialise = 2,
  kGetNumParameters = 4,
  kGetParameterName = 5,
  kGetParameterDefault = 6,
  kGetParameterDisplay = 7,
  kSetParameter = 8,
  kGetParameter = 9,
  kGetPluginCaps = 10,
  kGetExtendedInfo = 13,
  kGetParameterType = 15,
  kGetInputStatus = 16,
  kProcessOpenGL = 17,
  kInstantiateGL = 18,
  kDeinstantiateGL = 19,
  kSetTime = 20,
  kConnect = 21,
  kDisconnect = 22,
  kResize = 23,
  kGetNumParameterElements = 31,
  kGetParameterUsage = 32,
  kGetPluginShortName = 33,  // optional info text
  kInitialise = 34,
  kGetParameterElementName = 35,
  kGetParameterElementValue = 36,
  kSetParameterElementValue = 37,
  kSetBeatInfo = 38,
  kSetHostInfo = 39,
  kSetSampleRate = 40,
  kGetRange = 41,
  kGetThumbnail = 42,
  kGetNumFileExtensions = 43,
  kGetFileExtension = 44,
  kGetParameterVisibility = 45,
  kGetParameterEvents = 46,
  kGetNumIntegerEntries = 47,
  kGetIntegerEntry = 48,
  kEnablePluginCap = 49,
  kGetParameterGroup = 50,
  kGetParameterDisplayName = 51,
};
}  // namespace ffcode

namespace ffcap {
// A number space separate from the function codes: kSetTime is 5 here but 20 in ffcode, and both
// are plain unsigned enumerations, so a mix-up still compiles.
enum : FFUInt32 {
  kSetTime = 5,
  kMinInputFrames = 10,
  kMaxInputFrames = 11,
  kTopLeftTextureOrientation = 16,
};
}  // namespace ffcap

namespace fftype {
enum : FFUInt32 {
  kBoolean = 0,
  kEvent = 1,
  kRed = 2,
  kGreen = 3,
  kBlue = 4,
  kStandard = 10,
  kOption = 11,
  kBuffer = 12,
  kInteger = 13,
  kFile = 14,
  kText = 100,
  kHue = 200,
  kSaturation = 201,
  kBrightness = 202,
  kAlpha = 203,
};
}  // namespace fftype

namespace ffevent {
// Single bits, combined with OR in eventFlags: visibility and elements together give 1 | 8 = 9.
enum : std::uint64_t { kVisibility = 1, kDisplayName = 2, kElements = 8 };
}

struct FFGLViewportStruct {
  FFUInt32 x, y, width, height;
};

struct FFGLTextureStruct {
  FFUInt32 Width, Height;
  // The allocated size, which may exceed the picture's: 1920 used of 2048 allocated puts the
  // picture's right edge at texture coordinate 0.9375.
  FFUInt32 HardwareWidth, HardwareHeight;
  FFUInt32 Handle;
};

struct ProcessOpenGLStruct {
  FFUInt32 numInputTextures;
  FFGLTextureStruct** inputTextures;
  FFUInt32 HostFBO;
};

struct SetParameterStruct {
  FFUInt32 ParameterNumber;
  FFMixed NewParameterValue;
};

struct GetListEntryStruct {  // element query
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
};

struct SetParameterElementValueStruct {  // element write
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
  FFFloat32 NewParameterValue;
};

struct SetBeatinfoStruct {
  FFFloat32 bpm;
  FFFloat32 barPhase;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct GetRangeStruct {
  FFUInt32 parameterNumber;
  FFFloat32 min, max;
};

struct GetThumbnailStruct {
  FFUInt32 width, height;
  FFUInt32* rgbaPixelBuffer;
};

struct ParamEventStruct {  // event entry
  FFUInt32 paramNumber;
  std::uint64_t eventFlags;
};

struct GetParamEventsStruct {  // event query
  FFUInt32 numEvents;
  ParamEventStruct* events;
};

struct GetStringStruct {  // text query
  FFUInt32 parameterNumber;
  char* buffer;
  FFUInt32 maxToWrite;
};

// The 72 bytes hosts read through codes 0 and 13.
struct PluginInfoStruct {
  FFUInt32 APIMajorVersion;
  FFUInt32 APIMinorVersion;
  // Four characters fill this field and leave no room for a terminator, so it must be read by
  // length.
  char PluginUniqueID[4];
  char PluginName[16];
  FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
  FFUInt32 PluginMajorVersion;
  FFUInt32 PluginMinorVersion;
  const char* Description;
  const char* About;
  FFUInt32 FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

static_assert(offsetof(FFGLTextureStruct, Handle) == 16 && sizeof(FFGLTextureStruct) == 20, "texture record");
// The count is followed by four bytes of padding before the 8-byte pointer; with 4-byte pointers
// the offset would be 4 and the build would stop here.
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8 && offsetof(ProcessOpenGLStruct, HostFBO) == 16, "frame record");
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8 && sizeof(SetParameterStruct) == 16, "parameter write");
static_assert(offsetof(ParamEventStruct, eventFlags) == 8 && sizeof(ParamEventStruct) == 16, "event entry");
static_assert(offsetof(GetParamEventsStruct, events) == 8, "event query");
static_assert(offsetof(GetStringStruct, buffer) == 8 && offsetof(GetStringStruct, maxToWrite) == 16, "text query");
static_assert(offsetof(GetRangeStruct, max) == 8, "range record");
static_assert(offsetof(GetThumbnailStruct, rgbaPixelBuffer) == 8, "thumbnail record");
// No padding: 4 + 4 + 4 + 16 + 4 = 32 bytes, which with the 40 of the extended block make up the
// 72.
static_assert(sizeof(PluginInfoStruct) == 32 && offsetof(PluginInfoStruct, PluginType) == 28, "info block");
static_assert(sizeof(PluginExtendedInfoStruct) == 40 && offsetof(PluginExtendedInfoStruct, Description) == 8 &&
                  offsetof(PluginExtendedInfoStruct, About) == 16 &&
                  offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24 &&
                  offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32,
              "extended info block");
