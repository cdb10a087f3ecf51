// The entry point as a host sees it: codes, records and the prototype, called
// in-process. Indices are found by name so the tests hold for any effect.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Version.h"
#include "host/FFGLPlugin.h"
#include "host/PlugMain.h"
#include "host/PluginRegistration.h"

namespace {

// Sends codes to plugMain as a host would and checks the returned words, the records filled in and
// the state of the instance. Calls without an instance are answered from a shared prototype that
// is made when first needed, while BareInstance supplies an object from the registered factory for
// codes that need one. ProbeInstance replaces the virtual methods to log the order in which they
// are reached. Results are plain words, so small helpers read them back as floats or text.
FFResult Call(FFUInt32 code, FFMixed input = MixedWord(0), FFInstanceID inst = nullptr) {
  return plugMain(code, input, inst);
}
// The const applies to this parameter only: codes such as kGetRange and kGetThumbnail write their
// answers into the caller's record, so those records must be writable objects.
FFResult Call(FFUInt32 code, const void* p, FFInstanceID inst = nullptr) {
  return plugMain(code, MixedPointer(p), inst);
}
// Reads the float from the word's bits. A numeric cast would be wrong: 1.0f has the bits
// 0x3F800000, which would convert to 1065353216.
float AsFloat(FFResult r) {
  FFMixed m;
  m.word = r;
  return m.float32;
}
const char* AsText(FFResult r) { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(r)); }

FFUInt32 ParamCount() { return static_cast<FFUInt32>(Call(ffcode::kGetNumParameters)); }

// Searches by exact registered name through the protocol itself. ADD_FAILURE marks the test as
// failed but does not leave the function, so a value must still be returned for an unknown name.
FFUInt32 IndexOf(const std::string& name) {
  for (FFUInt32 i = 0; i < ParamCount(); ++i) {
    if (name == AsText(Call(ffcode::kGetParameterName, MixedUInt(i)))) return i;
  }
  ADD_FAILURE() << "no parameter " << name;
  return 0xFFFF;
}

// An instance without a GL context, for the codes that need none.
struct BareInstance {
  CFFGLPlugin* p = nullptr;
  // Calls the factory directly instead of kInstantiateGL, which is why no GL context is needed.
  // EXPECT is used because the ASSERT macros return from the enclosing function and cannot be used
  // in a constructor.
  BareInstance() {
    const PluginRegistration* reg = CurrentRegistration();
    EXPECT_TRUE(reg && reg->factory(&p) == kFFSuccess);
  }
  // Deletes the object without sending kDeinstantiateGL, so the disconnect and teardown steps of
  // that code are not run.
  ~BareInstance() { delete p; }
};

TEST(Registration, InfoBlocksHaveTheFixedBytes) {
  const auto* info = static_cast<const unsigned char*>(
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(Call(ffcode::kGetInfo))));
  ASSERT_NE(info, nullptr);
  // The block is checked by byte offset: two 4-byte words at 0, a 4-byte identifier at 8, a
  // 16-byte name at 12 and a 4-byte type at 28, 32 bytes in all.
  FFUInt32 u[2];
  std::memcpy(u, info, 8);
  EXPECT_EQ(u[0], 2u);
  EXPECT_EQ(u[1], 1u);
  EXPECT_EQ(std::memcmp(info + 8, "QS07", 4), 0);
  // The eight characters leave eight zero bytes in the array, so the comparison covers the padding
  // as well as the name.
  const char name[16] = {'Q', 'o', 'r', ' ', 'S', 'a', 'n', 'd'};
  EXPECT_EQ(std::memcmp(info + 12, name, 16), 0);
  FFUInt32 type;
  std::memcpy(&type, info + 28, 4);
  EXPECT_EQ(type, 0u);

  const auto* ext = reinterpret_cast<const PluginExtendedInfoStruct*>(
      static_cast<std::uintptr_t>(Call(ffcode::kGetExtendedInfo)));
  // The extended block must start right after the 32 bytes of the first one.
  ASSERT_EQ(reinterpret_cast<const unsigned char*>(ext), info + 32);
  EXPECT_EQ(ext->PluginMajorVersion, static_cast<FFUInt32>(QS_VERSION_MAJOR));  // the project's version
  EXPECT_EQ(ext->PluginMinorVersion, static_cast<FFUInt32>(QS_VERSION_MINOR));
  EXPECT_STREQ(ext->Description, "");
  EXPECT_STREQ(ext->About, "");
  EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

TEST(Protocol, UnassignedCodesFail) {
  for (FFUInt32 code : {1u, 3u, 11u, 12u, 14u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 52u, 53u, 100u,
                        0xFFFFFFFFu}) {
    EXPECT_EQ(Call(code), kFFFail) << "code " << code;
    // The same code is tried again with a fresh instance, since a code could be refused only
    // because the instance was null.
    BareInstance inst;
    EXPECT_EQ(Call(code, MixedWord(0), inst.p), kFFFail) << "code " << code << " on an instance";
  }
}

TEST(Protocol, PrototypeIsMadeOnDemandAndAgainAfterDeinitialise) {
  // Starts by dropping a prototype that an earlier test may have left, so that the count below has
  // to create one.
  EXPECT_EQ(Call(ffcode::kDeinitialise), kFFSuccess);
  const FFUInt32 n = ParamCount();  // no initialise call first
  EXPECT_GT(n, 0u);
  EXPECT_EQ(Call(ffcode::kDeinitialise), kFFSuccess);
  EXPECT_EQ(Call(ffcode::kDeinitialise), kFFSuccess);  // nothing left to destroy
  EXPECT_EQ(ParamCount(), n);
  EXPECT_EQ(Call(ffcode::kInitialise), kFFSuccess);
  // Initialising twice must succeed and, as the next count shows, must not register the parameters
  // a second time.
  EXPECT_EQ(Call(ffcode::kInitialise), kFFSuccess);
  EXPECT_EQ(ParamCount(), n);
}

TEST(Protocol, InvalidParameterIndexGetsEachCodesFailureValue) {
  // Indices start at zero, so the count is the first invalid index.
  const FFUInt32 bad = ParamCount();
  struct Case {
    FFUInt32 code;
    FFResult expected;
  };
  // The failure value depends on the code: here the name and the two count queries for extensions
  // and integer entries answer 0, while the others answer kFFFail.
  for (const Case& c : {Case{ffcode::kGetParameterName, 0}, Case{ffcode::kGetParameterDefault, kFFFail},
                        Case{ffcode::kGetParameterType, kFFFail},
                        Case{ffcode::kGetNumParameterElements, kFFFail},
                        Case{ffcode::kGetParameterUsage, kFFFail},
                        Case{ffcode::kGetParameterVisibility, kFFFail},
                        Case{ffcode::kGetNumFileExtensions, 0},
                        Case{ffcode::kGetNumIntegerEntries, 0}}) {
    EXPECT_EQ(Call(c.code, MixedUInt(bad)), c.expected) << "code " << c.code;
  }
  GetListEntryStruct q{bad, 0};
  EXPECT_EQ(Call(ffcode::kGetParameterElementName, &q), 0u);
  EXPECT_EQ(Call(ffcode::kGetParameterElementValue, &q), kFFFail);
  EXPECT_EQ(Call(ffcode::kGetFileExtension, &q), 0u);
  EXPECT_EQ(Call(ffcode::kGetIntegerEntry, &q), kFFFail);

  // The range query is the exception: it succeeds for an unknown index and reports 0 to 1. The
  // limits start at 7 so that a call which wrote nothing would be noticed.
  GetRangeStruct range{bad, 7.0f, 7.0f};
  EXPECT_EQ(Call(ffcode::kGetRange, &range), kFFSuccess);
  EXPECT_EQ(range.min, 0.0f);
  EXPECT_EQ(range.max, 1.0f);

  BareInstance inst;
  EXPECT_EQ(Call(ffcode::kGetParameterDisplay, MixedUInt(bad), inst.p), kFFFail);
  // A read of an unknown parameter gives 0.0f, not the failure word, so a host cannot tell it from
  // a stored zero.
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameter, MixedUInt(bad), inst.p)), 0.0f);
  SetParameterStruct write{bad, MixedFloat(0.5f)};
  EXPECT_EQ(Call(ffcode::kSetParameter, &write, inst.p), kFFFail);
  SetParameterElementValueStruct ew{bad, 0, 1.0f};
  EXPECT_EQ(Call(ffcode::kSetParameterElementValue, &ew, inst.p), kFFFail);
}

TEST(Protocol, DescriptionOfFrameworkParameters) {
  const FFUInt32 inertia = IndexOf("Inertia");
  EXPECT_EQ(Call(ffcode::kGetParameterType, MixedUInt(inertia)), 10u);
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameterDefault, MixedUInt(inertia))), 1.0f);
  GetRangeStruct range{inertia, 0, 0};
  EXPECT_EQ(Call(ffcode::kGetRange, &range), kFFSuccess);
  EXPECT_EQ(range.min, 0.0f);
  EXPECT_EQ(range.max, 2.0f);
  EXPECT_EQ(Call(ffcode::kGetNumParameterElements, MixedUInt(inertia)), 1u);
  // A parameter that is not an option still reports one element, whose name is an empty string and
  // not a null pointer.
  GetListEntryStruct only{inertia, 0};
  EXPECT_STREQ(AsText(Call(ffcode::kGetParameterElementName, &only)), "");
  EXPECT_EQ(Call(ffcode::kGetParameterVisibility, MixedUInt(inertia)), 1u);
  EXPECT_EQ(Call(ffcode::kGetParameterUsage, MixedUInt(inertia)), 0u);

  const FFUInt32 scale = IndexOf("Render_Scale");
  EXPECT_EQ(Call(ffcode::kGetParameterType, MixedUInt(scale)), 11u);
  ASSERT_EQ(Call(ffcode::kGetNumParameterElements, MixedUInt(scale)), 4u);
  const char* names[] = {"Auto", "Full", "75%", "50%"};
  for (FFUInt32 e = 0; e < 4; ++e) {
    GetListEntryStruct q{scale, e};
    EXPECT_STREQ(AsText(Call(ffcode::kGetParameterElementName, &q)), names[e]);
    // The value reported for an element is its position in the list: "75%" is element 2 and
    // reports 2.0f.
    EXPECT_EQ(AsFloat(Call(ffcode::kGetParameterElementValue, &q)), static_cast<float>(e));
  }
  GetListEntryStruct past{scale, 4};
  // Four elements make 3 the last valid position. Past it the name query answers 0 and the value
  // query kFFFail.
  EXPECT_EQ(Call(ffcode::kGetParameterElementName, &past), 0u);
  EXPECT_EQ(Call(ffcode::kGetParameterElementValue, &past), kFFFail);
  EXPECT_EQ(Call(ffcode::kGetPluginShortName), 0u);
}

TEST(Protocol, Capabilities) {
  EXPECT_EQ(Call(ffcode::kGetPluginCaps, MixedUInt(ffcap::kSetTime)), 1u);
  EXPECT_EQ(Call(ffcode::kGetPluginCaps, MixedUInt(ffcap::kMinInputFrames)), 1u);
  EXPECT_EQ(Call(ffcode::kGetPluginCaps, MixedUInt(ffcap::kMaxInputFrames)), 1u);
  EXPECT_EQ(Call(ffcode::kGetPluginCaps, MixedUInt(ffcap::kTopLeftTextureOrientation)), 0u);
  // An unknown capability is answered with 0, the same as one that is not supported, and not with
  // kFFFail.
  EXPECT_EQ(Call(ffcode::kGetPluginCaps, MixedUInt(77)), 0u);
  BareInstance inst;
  // A refused request must leave no trace, neither in the instance's flag nor in the capability
  // reported afterwards.
  EXPECT_EQ(Call(ffcode::kEnablePluginCap, MixedUInt(ffcap::kTopLeftTextureOrientation), inst.p), kFFFail);
  EXPECT_FALSE(inst.p->IsTopLeftTextureOrientationEnabled());
  EXPECT_EQ(Call(ffcode::kGetPluginCaps, MixedUInt(ffcap::kTopLeftTextureOrientation)), 0u);
  EXPECT_EQ(Call(ffcode::kGetInputStatus, MixedUInt(0), inst.p), 1u);
  // One input is both the minimum and the maximum, so index 0 is the only one with a status.
  EXPECT_EQ(Call(ffcode::kGetInputStatus, MixedUInt(1), inst.p), kFFFail);
}

TEST(Protocol, ThumbnailIsRefusedWithZeroSize) {
  // The size starts at 64 by 64 so that the zeros below can only come from the refused call.
  GetThumbnailStruct t{64, 64, nullptr};
  EXPECT_EQ(Call(ffcode::kGetThumbnail, &t), kFFFail);
  EXPECT_EQ(t.width, 0u);
  EXPECT_EQ(t.height, 0u);
  EXPECT_EQ(Call(ffcode::kGetThumbnail, static_cast<const void*>(nullptr)), kFFFail);
}

TEST(Protocol, InstanceCodesWithoutAnInstanceOrRecordFail) {
  for (FFUInt32 code : {7u, 8u, 9u, 16u, 17u, 19u, 20u, 21u, 22u, 23u, 37u, 38u, 39u, 40u, 46u, 51u}) {
    EXPECT_EQ(Call(code, MixedWord(0), nullptr), kFFFail) << "code " << code << " without instance";
  }
  BareInstance inst;
  // These codes are a subset of the list above. An instance is present this time, so the null
  // record is the cause of the failure.
  for (FFUInt32 code : {8u, 17u, 20u, 23u, 37u, 38u, 39u, 46u, 51u}) {
    EXPECT_EQ(Call(code, MixedWord(0), inst.p), kFFFail) << "code " << code << " with a null record";
  }
  EXPECT_EQ(Call(ffcode::kInstantiateGL, static_cast<const void*>(nullptr)), kFFFail);
  EXPECT_EQ(Call(ffcode::kGetRange, static_cast<const void*>(nullptr)), kFFFail);
}

TEST(Protocol, ParameterWritesReadsAndDisplay) {
  BareInstance inst;
  const FFUInt32 inertia = IndexOf("Inertia");
  SetParameterStruct w{inertia, MixedFloat(7.0f)};  // beyond its range: kept as written
  EXPECT_EQ(Call(ffcode::kSetParameter, &w, inst.p), kFFSuccess);
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameter, MixedUInt(inertia), inst.p)), 7.0f);
  EXPECT_STREQ(AsText(Call(ffcode::kGetParameterDisplay, MixedUInt(inertia), inst.p)), "7.000000");

  const FFUInt32 scope = IndexOf("Scope");  // "Full Frame", "Person"
  w = {scope, MixedFloat(1.0f)};
  EXPECT_EQ(Call(ffcode::kSetParameter, &w, inst.p), kFFSuccess);
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameter, MixedUInt(scope), inst.p)), 1.0f);
  // The display text of an option is its stored number with six decimals, not the name of the
  // selected element.
  EXPECT_STREQ(AsText(Call(ffcode::kGetParameterDisplay, MixedUInt(scope), inst.p)), "1.000000");
  // Two elements make 1 the last valid position, so 2 falls back to 0. The write still succeeds,
  // and the 1 stored before it makes the fallback visible.
  w = {scope, MixedFloat(2.0f)};
  EXPECT_EQ(Call(ffcode::kSetParameter, &w, inst.p), kFFSuccess);
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameter, MixedUInt(scope), inst.p)), 0.0f);
  w = {scope, MixedFloat(std::nanf(""))};  // not a number selects the first element
  EXPECT_EQ(Call(ffcode::kSetParameter, &w, inst.p), kFFSuccess);
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameter, MixedUInt(scope), inst.p)), 0.0f);

  // Element writes change the instance's descriptor, never the prototype's.
  SetParameterElementValueStruct ew{scope, 1, 5.0f};
  EXPECT_EQ(Call(ffcode::kSetParameterElementValue, &ew, inst.p), kFFSuccess);
  GetListEntryStruct q{scope, 1};
  // The same query reads the instance's descriptor when an instance is passed and the prototype's
  // when none is, hence 5 here and 1 on the next line.
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameterElementValue, &q, inst.p)), 5.0f);
  EXPECT_EQ(AsFloat(Call(ffcode::kGetParameterElementValue, &q)), 1.0f);
  ew.ElementNumber = 2;
  EXPECT_EQ(Call(ffcode::kSetParameterElementValue, &ew, inst.p), kFFFail);
}

TEST(Protocol, HostStateCalls) {
  BareInstance inst;
  const double t = 12.5;
  EXPECT_EQ(Call(ffcode::kSetTime, &t, inst.p), kFFSuccess);
  EXPECT_EQ(inst.p->HostTime(), 12.5);
  SetBeatinfoStruct beat{96.0f, 0.25f};
  EXPECT_EQ(Call(ffcode::kSetBeatInfo, &beat, inst.p), kFFSuccess);
  EXPECT_EQ(inst.p->Bpm(), 96.0f);
  EXPECT_EQ(inst.p->BarPhase(), 0.25f);
  // A null version is accepted and stored as an empty string.
  SetHostinfoStruct host{"Host", nullptr};
  EXPECT_EQ(Call(ffcode::kSetHostInfo, &host, inst.p), kFFSuccess);
  EXPECT_EQ(inst.p->HostName(), "Host");
  EXPECT_EQ(inst.p->HostVersion(), "");
  // The rate travels in the input word itself, unlike the calls around it, which pass a pointer.
  EXPECT_EQ(Call(ffcode::kSetSampleRate, MixedUInt(48000), inst.p), kFFSuccess);
  EXPECT_EQ(inst.p->AudioRate(), 48000u);
  FFGLViewportStruct vp{1, 2, 30, 40};
  EXPECT_EQ(Call(ffcode::kResize, &vp, inst.p), kFFSuccess);
  EXPECT_EQ(inst.p->Viewport().width, 30u);
  EXPECT_EQ(inst.p->Viewport().height, 40u);
}

TEST(Protocol, TextQueriesCopyWithoutTerminator) {
  BareInstance inst;
  const FFUInt32 scale = IndexOf("Render_Scale");  // shown as "Render Scale"
  char buf[8];
  std::memset(buf, 0, sizeof buf);
  // The limit of 6 cuts "Render Scale" to "Render" in an 8-byte buffer. The last two bytes keep
  // their zeros, so a caller that wants a C string must clear the buffer first.
  GetStringStruct q{scale, buf, 6};
  EXPECT_EQ(Call(ffcode::kGetParameterDisplayName, &q, inst.p), kFFSuccess);
  EXPECT_EQ(std::string(buf, 8), std::string("Render\0\0", 8));

  char big[32] = {};
  q = {scale, big, sizeof big};
  EXPECT_EQ(Call(ffcode::kGetParameterDisplayName, &q, inst.p), kFFSuccess);
  EXPECT_STREQ(big, "Render Scale");

  // A limit of zero is an error, even for a valid parameter.
  q = {scale, big, 0};
  EXPECT_EQ(Call(ffcode::kGetParameterDisplayName, &q, inst.p), kFFFail);
  EXPECT_EQ(Call(ffcode::kGetParameterGroup, &q), kFFFail);

  char untouched[4] = {'x', 'x', 'x', 'x'};
  // An unknown index is reported as success with the buffer left alone, so the result does not
  // tell a host whether text was copied.
  q = {ParamCount(), untouched, 4};
  EXPECT_EQ(Call(ffcode::kGetParameterDisplayName, &q, inst.p), kFFSuccess);
  EXPECT_EQ(Call(ffcode::kGetParameterGroup, &q), kFFSuccess);
  EXPECT_EQ(std::string(untouched, 4), "xxxx");

  q = {scale, untouched, 4};
  EXPECT_EQ(Call(ffcode::kGetParameterGroup, &q), kFFSuccess);  // empty group: nothing copied
  EXPECT_EQ(std::string(untouched, 4), "xxxx");
}

TEST(Protocol, ParameterEventsAreReportedOnceAndCleared) {
  BareInstance inst;
  // The count works both ways: on entry it is the room in the array, on return the number of
  // events. With no array the call only counts and clears nothing, as the two events below are
  // still there for the next query.
  GetParamEventsStruct query{0, nullptr};
  EXPECT_EQ(Call(ffcode::kGetParameterEvents, &query, inst.p), kFFSuccess);
  EXPECT_EQ(query.numEvents, 0u);  // registration raises none

  inst.p->MarkParamEvents(1, ffevent::kVisibility);
  inst.p->SetDisplayName(3, "Shown", true);
  query = {0, nullptr};
  EXPECT_EQ(Call(ffcode::kGetParameterEvents, &query, inst.p), kFFSuccess);
  EXPECT_EQ(query.numEvents, 2u);

  ParamEventStruct entries[4] = {};
  query = {1, entries};  // room for one: the second waits
  EXPECT_EQ(Call(ffcode::kGetParameterEvents, &query, inst.p), kFFSuccess);
  ASSERT_EQ(query.numEvents, 1u);
  EXPECT_EQ(entries[0].paramNumber, 1u);
  EXPECT_EQ(entries[0].eventFlags, ffevent::kVisibility);
  // The first event was cleared when it was delivered, so parameter 3 now arrives in slot 0.
  query = {4, entries};
  EXPECT_EQ(Call(ffcode::kGetParameterEvents, &query, inst.p), kFFSuccess);
  ASSERT_EQ(query.numEvents, 1u);
  EXPECT_EQ(entries[0].paramNumber, 3u);
  EXPECT_EQ(entries[0].eventFlags, ffevent::kDisplayName);
  query = {4, entries};
  EXPECT_EQ(Call(ffcode::kGetParameterEvents, &query, inst.p), kFFSuccess);
  EXPECT_EQ(query.numEvents, 0u);
}

// Records the order in which the entry layer reaches an instance.
struct ProbeInstance : CFFGLPlugin {
  // The log is kept outside the object because the destructor writes the last entry and the test
  // reads it after the instance is gone.
  static std::vector<std::string>* log;
  // The status that OnConnect returns, set by the test to make a connection fail.
  FFResult connectResult = kFFSuccess;
  FFResult OnConnect() override {
    log->push_back("connect");
    return connectResult;
  }
  FFResult OnDisconnect() override {
    log->push_back("disconnect");
    return kFFSuccess;
  }
  FFResult ProcessFrame(const ProcessOpenGLStruct&) override {
    log->push_back("frame");
    return kFFSuccess;
  }
  FFResult GLTeardown() override {
    log->push_back("teardown");
    return kFFSuccess;
  }
  ~ProbeInstance() override { log->push_back("destroyed"); }
};
std::vector<std::string>* ProbeInstance::log = nullptr;

TEST(Protocol, ConnectionLifeCycle) {
  std::vector<std::string> log;
  ProbeInstance::log = &log;
  // There is no matching delete in the test: kDeinstantiateGL destroys the instance, as the
  // "destroyed" entry proves.
  auto* inst = new ProbeInstance;
  ProcessOpenGLStruct frame{0, nullptr, 0};

  // An arbitrary status other than success: it must come back unchanged from the connect call and
  // leave the instance unconnected.
  inst->connectResult = 5;
  EXPECT_EQ(Call(ffcode::kConnect, MixedWord(0), inst), 5u);
  EXPECT_FALSE(inst->IsConnected());
  // The first frame connects, ignoring the status.
  EXPECT_EQ(Call(ffcode::kProcessOpenGL, &frame, inst), kFFSuccess);
  EXPECT_TRUE(inst->IsConnected());
  EXPECT_EQ(Call(ffcode::kProcessOpenGL, &frame, inst), kFFSuccess);
  EXPECT_EQ(Call(ffcode::kDisconnect, MixedWord(0), inst), kFFSuccess);
  EXPECT_FALSE(inst->IsConnected());
  inst->connectResult = kFFSuccess;
  EXPECT_EQ(Call(ffcode::kConnect, MixedWord(0), inst), kFFSuccess);
  EXPECT_TRUE(inst->IsConnected());
  // The instance is still connected here, so it must be disconnected before its GL teardown, and
  // both must run before it is destroyed.
  EXPECT_EQ(Call(ffcode::kDeinstantiateGL, MixedWord(0), inst), kFFSuccess);
  // The first "connect" is the refused one and the second comes from the first frame. The second
  // frame adds no further connect.
  EXPECT_EQ(log, (std::vector<std::string>{"connect", "connect", "frame", "frame", "disconnect",
                                           "connect", "disconnect", "teardown", "destroyed"}));
}

TEST(Protocol, LogCallbackIsStoredAndReplaced) {
  // The unary plus turns the captureless lambda into a plain function pointer, which can be
  // compared with the stored one.
  auto a = +[](const char*) {};
  auto b = +[](const char*) {};
  SetLogCallback(a);
  EXPECT_EQ(StoredLogCallback(), a);
  SetLogCallback(b);
  EXPECT_EQ(StoredLogCallback(), b);
  // Null is stored like any other value, which also keeps this test's callbacks from staying
  // registered.
  SetLogCallback(nullptr);
  EXPECT_EQ(StoredLogCallback(), nullptr);
}

}  // namespace
