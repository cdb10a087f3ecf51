// The description and lifecycle groups: what the plug-in answers before and
// around frames, asked through its entry point only.

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "Check.h"
#include "CheckHost.h"
#include "SoakCommand.h"
#include "gl/GlContext.h"
#include "hosting/PluginInstance.h"
#include "hosting/PluginLoader.h"

namespace qscheck {

namespace {

// Collects the problems of one check; the first few make its reason.
class Problems {
 public:
  // The count goes on after the list is full: six problems are reported as four texts and "and 2
  // more".
  void Add(const std::string& p) {
    if (list_.size() < 4) list_.push_back(p);
    ++count_;
  }
  // Warnings past the fourth are dropped without being counted.
  void Warn(const std::string& w) {
    if (warnings_.size() < 4) warnings_.push_back(w);
  }
  bool Any() const { return count_ > 0; }
  // Files exactly one result. Any problem makes it a failure and hides the warnings; warnings
  // alone give a warning; the text for success is used only when there is neither.
  void Report(ChildReport* report, const std::string& check, const std::string& okText) const {
    auto join = [](const std::vector<std::string>& v, int total) {
      std::string out;
      for (const auto& s : v) out += (out.empty() ? "" : "; ") + s;
      if (total > static_cast<int>(v.size())) out += "; and " + std::to_string(total - int(v.size())) + " more";
      return out;
    };
    if (count_) report->Result(check, Verdict::kFail, join(list_, count_));
    else if (!warnings_.empty()) report->Result(check, Verdict::kWarn, join(warnings_, int(warnings_.size())));
    else report->Result(check, Verdict::kPass, okText);
  }

 private:
  std::vector<std::string> list_, warnings_;
  int count_ = 0;
};

// Printable ASCII only. Bytes from 0x80 up fail whether char is signed or not: as negative values
// they miss the lower bound, as positive ones the upper.
bool Printable(char c) { return c >= 0x20 && c < 0x7f; }

// A text the plug-in returned, read no further than `limit` bytes; false when
// it has no terminator within them.
bool BoundedText(const char* p, std::size_t limit, std::string* out) {
  // Stops at the first zero byte and copies what precedes it; when none turns up, the output
  // string is left as it was.
  for (std::size_t i = 0; i < limit; ++i) {
    if (!p[i]) {
      out->assign(p, i);
      return true;
    }
  }
  return false;
}

// Short form for messages: 0.25 reads "0.25", where std::to_string would write "0.250000".
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Decides which calls a parameter is tested with. Text and file parameters carry strings; all
// other types, unknown ones included, go through the float calls.
bool IsFloatKind(FFUInt32 t) { return t != fftype::kText && t != fftype::kFile; }

const std::set<FFUInt32>& KnownTypes() {
  static const std::set<FFUInt32> k = {fftype::kBoolean, fftype::kEvent,      fftype::kRed,        fftype::kGreen,
                                       fftype::kBlue,    fftype::kStandard,   fftype::kOption,     fftype::kBuffer,
                                       fftype::kInteger, fftype::kFile,       fftype::kText,       fftype::kHue,
                                       fftype::kSaturation, fftype::kBrightness, fftype::kAlpha};
  return k;
}

void CheckInfoBlock(const harness::PluginLoader& p, ChildReport* report) {
  Problems problems;
  report->Step("code 0 (get info)");
  const PluginInfoStruct* info = p.Info();
  if (!info) {
    report->Result("info", Verdict::kFail, "code 0 (get info) returned null instead of the info block");
    return;
  }
  // A wrong major version fails, while another minor version only warns: 1.5 is a problem, 2.0 a
  // remark.
  if (info->APIMajorVersion != 2)
    problems.Add("API version " + std::to_string(info->APIMajorVersion) + "." +
                 std::to_string(info->APIMinorVersion) + " is not 2.x");
  else if (info->APIMinorVersion != 1)
    problems.Warn("API version 2." + std::to_string(info->APIMinorVersion) + " (this checker speaks 2.1)");
  for (int i = 0; i < 4; ++i)
    if (!Printable(info->PluginUniqueID[i]))
      problems.Add("identifier byte " + std::to_string(i) + " is not a printable character");
  const char* name = info->PluginName;
  // The name field holds 16 bytes and may use them all without a terminator, so the scan is
  // bounded. "Glow" gives end = 4 and bytes 4 to 15 must be zero; a full name gives 16 and leaves
  // no padding to test.
  int end = 0;
  while (end < 16 && name[end]) ++end;
  if (end == 0) problems.Add("the plug-in name is empty");
  for (int i = 0; i < end; ++i)
    if (!Printable(name[i])) {
      // One bad byte is enough to tell; the break keeps a garbled name from using up the few
      // problems that get listed.
      problems.Add("name byte " + std::to_string(i) + " is not a printable character");
      break;
    }
  for (int i = end; i < 16; ++i)
    if (name[i]) {
      problems.Add("the name is not padded with zero bytes: byte " + std::to_string(i) +
                   " after its end is not zero");
      break;
    }
  if (info->PluginType == 1 || info->PluginType == 2)
    problems.Warn("type " + std::to_string(info->PluginType) + " (source or mixer): the frames are driven as an effect's");
  else if (info->PluginType != 0)
    problems.Add("type " + std::to_string(info->PluginType) + " is none of effect (0), source (1), mixer (2)");
  // The identifier is four bytes with no terminator, so its length must be given.
  const std::string id(info->PluginUniqueID, 4);
  // This text can end in "effect" because it is shown only on a pass, and every type but 0 has
  // added a warning or a problem by then.
  problems.Report(report, "info", "API " + std::to_string(info->APIMajorVersion) + "." +
                                      std::to_string(info->APIMinorVersion) + ", \"" + id + "\", \"" +
                                      std::string(name, end) + "\", effect");
}

void CheckExtendedInfo(const harness::PluginLoader& p, ChildReport* report) {
  Problems problems;
  report->Step("code 13 (get extended info)");
  const PluginExtendedInfoStruct* x = p.ExtendedInfo();
  if (!x) {
    report->Result("extended-info", Verdict::kFail, "code 13 (get extended info) returned null");
    return;
  }
  // Needed only as the place BoundedText writes to; the check is whether the texts end, not what
  // they say. A null description or about text is accepted.
  std::string text;
  if (x->Description && !BoundedText(x->Description, 65536, &text))
    problems.Add("the description text has no terminator within 64 KiB");
  if (x->About && !BoundedText(x->About, 65536, &text)) problems.Add("the about text has no terminator within 64 KiB");
  if (x->FreeFrameExtendedDataSize && !x->FreeFrameExtendedDataBlock)
    problems.Add("extended data size " + std::to_string(x->FreeFrameExtendedDataSize) + " with a null block");
  problems.Report(report, "extended-info",
                  "version " + std::to_string(x->PluginMajorVersion) + "." + std::to_string(x->PluginMinorVersion));
}

// The value a host would write to test a parameter: inside its range and
// unlike its default where the range allows.
float ProbeValue(const harness::ParamInfo& p) {
  // The last element differs from the default in the usual case where the default comes earlier;
  // when the default is itself the last element, the probe equals it.
  if (p.IsOption() && !p.elements.empty()) return p.elements.back().value;
  // Flips the switch: a default of 0 is probed with 1 and a default of 1 with 0.
  if (p.type == fftype::kBoolean || p.type == fftype::kEvent) return p.defaultValue > 0.5f ? 0.0f : 1.0f;
  // A quarter of the way up the range: 0 to 1 gives 0.25, and -10 to 10 gives -5.
  float v = p.range.min + 0.25f * (p.range.max - p.range.min);
  // Whole numbers only for integers: 0 to 10 gives 2.5, rounded to 3. The rounded value stays
  // within a range whose ends are whole.
  if (p.type == fftype::kInteger) v = std::round(v);
  return v;
}

// Works in two passes: first the descriptions, which need no instance, then writing and reading
// back on a live one. Problems of both passes end in a single result, so a fault in one parameter
// does not keep the others from being looked at.
void CheckParameters(const harness::PluginLoader& p, ChildReport* report) {
  Problems problems;
  report->Step("code 4 (number of parameters)");
  const FFUInt32 count = p.ParameterCount();
  const harness::ParameterTable table = harness::ParameterTable::Describe(p);
  for (const harness::ParamInfo& q : table.All()) {
    const std::string who = "parameter " + std::to_string(q.index) + (q.name.empty() ? "" : " \"" + q.name + "\"");
    report->Step("describing " + who);
    // Asks the plug-in again rather than trusting the table, so that a null name and an empty one
    // get different messages. The type and default below are asked again to tell a refusal from a
    // value.
    if (!p.ParameterName(q.index)) problems.Add(who + ": no name (code 5 returned null)");
    else if (q.name.empty()) problems.Add(who + ": empty name");
    if (!p.ParameterType(q.index)) problems.Add(who + ": code 15 (type) answered failure");
    else if (!KnownTypes().count(q.type)) problems.Add(who + ": unknown type " + std::to_string(q.type));
    if (IsFloatKind(q.type)) {
      if (!p.ParameterDefault(q.index)) problems.Add(who + ": code 6 (default) answered failure");
      // Written as a negation so that a range with a NaN bound is reported as well; min equal to
      // max is allowed.
      if (!(q.range.min <= q.range.max)) problems.Add(who + ": range " + Num(q.range.min) + " to " + Num(q.range.max) + " is empty");
      if (!std::isfinite(q.defaultValue)) problems.Add(who + ": default is not a finite number");
      else if (!q.IsOption() && (q.defaultValue < q.range.min || q.defaultValue > q.range.max))
        problems.Add(who + ": default " + Num(q.defaultValue) + " lies outside its range " + Num(q.range.min) +
                     " to " + Num(q.range.max));
    } else if (!p.ParameterDefaultText(q.index)) {
      // Text defaults are only tested for being there, since ranges mean nothing to them.
      problems.Add(who + ": a text parameter whose default (code 6) is not a text");
    }
    if (q.IsOption()) {
      if (q.elements.empty()) problems.Add(who + ": an option parameter with no elements");
      // Holds the values met so far; an insert that adds nothing reveals a repeat. Two elements
      // with one value could not be told apart when the parameter is read back.
      std::set<float> values;
      bool defaultIsElement = false;
      for (std::size_t e = 0; e < q.elements.size(); ++e) {
        if (!p.ElementName(q.index, static_cast<FFUInt32>(e)))
          problems.Add(who + ": element " + std::to_string(e) + " has no name");
        if (!values.insert(q.elements[e].value).second)
          problems.Add(who + ": element " + std::to_string(e) + " repeats the value " + Num(q.elements[e].value));
        // Exact comparison: an option's default has to be one of the listed values, not merely
        // close to one. Options are left out of the range test above for this reason.
        defaultIsElement = defaultIsElement || q.elements[e].value == q.defaultValue;
      }
      if (!q.elements.empty() && !defaultIsElement)
        problems.Add(who + ": default " + Num(q.defaultValue) + " is none of its elements' values");
    }
  }
  // Display texts and read-back need an instance, so a GL context.
  std::string why;
  // Declared before the host so that it is destroyed after it; the host's destructor still makes
  // GL calls.
  auto context = MakeContext(&why);
  auto host = context ? CheckHost::Create(p, 16, 16, &why) : nullptr;
  if (!host) {
    // What the first pass found is still reported, together with the reason why the second could
    // not run.
    problems.Add("cannot read parameters back: " + why);
    problems.Report(report, "parameters", "");
    return;
  }
  const FFInstanceID instance = host->Handle();
  for (const harness::ParamInfo& q : table.All()) {
    const std::string who = "parameter " + std::to_string(q.index) + " \"" + q.name + "\"";
    report->Step("writing and reading back " + who);
    if (!p.ParameterDisplayName(instance, q.index)) problems.Add(who + ": code 51 (display name) answered failure");
    if (IsFloatKind(q.type)) {
      if (!p.ParameterDisplayText(instance, q.index)) problems.Add(who + ": no display text (code 7)");
      const float v = ProbeValue(q);
      if (p.SetParameter(instance, q.index, v) != kFFSuccess) {
        problems.Add(who + ": refused the value " + Num(v) + " from within its range");
        // A refused write leaves nothing to read back, so the loop goes on to the next parameter.
        continue;
      }
      const float back = p.GetParameter(instance, q.index);
      // The tolerance grows with the range but never falls below 1e-4: 0 to 1 allows 0.0001, 0 to
      // 1000 allows 0.1. It leaves room for a plug-in that stores the value in another scale.
      const float tolerance = 1e-4f * std::max(1.0f, std::fabs(q.range.max - q.range.min));
      // The negated comparison also catches a NaN read back, which would slip through a plain
      // "greater than".
      if (!(std::fabs(back - v) <= tolerance))
        problems.Add(who + ": reads back " + Num(back) + " after " + Num(v) + " was written");
      // Back to the default, so that each later parameter is tried with the accepted ones before
      // it at rest.
      p.SetParameter(instance, q.index, q.defaultValue);
    } else {
      const char* probe = "qsharness check";
      if (p.SetParameterText(instance, q.index, probe) != kFFSuccess) {
        problems.Add(who + ": refused a text");
        continue;
      }
      // The raw answer is a pointer for text parameters, and it may be null, which has to be ruled
      // out before strcmp.
      const char* back = harness::ResultAsText(p.GetParameterRaw(instance, q.index));
      if (!back || std::strcmp(back, probe) != 0)
        problems.Add(who + ": reads back another text than was written");
      p.SetParameterText(instance, q.index, q.defaultText.c_str());
    }
  }
  // The reads and writes above went straight to the plug-in, not through Watch, so GL errors they
  // raised are still pending and are forgotten here.
  host->DrainErrors();
  problems.Report(report, "parameters", std::to_string(count) + " parameters described and read back");
}

bool IsFailure(FFResult r) { return r == kFFFail; }
// For codes that answer with a pointer: a null text says "none" as clearly as the failure value
// does. Where the answer is a number this would be too lenient, since zero can be a real value.
bool IsNullOrFailure(FFResult r) { return r == 0 || r == kFFFail; }

void CheckUnknownCodes(const harness::PluginLoader& p, ChildReport* report) {
  Problems problems;
  // Numbers the checker expects to be no function: gaps between the known codes, then larger ones
  // up to the greatest positive 32-bit value.
  std::vector<FFUInt32> codes = {1, 3, 11, 12, 14, 24, 25, 26, 27, 28, 29, 30, 52, 53, 60, 99, 100, 1000, 0xFFFF, 0x7FFFFFFF};
  for (FFUInt32 code : codes) {
    report->Step("unknown code " + std::to_string(code));
    if (!IsFailure(p.CallWithValue(code, 0)))
      problems.Add("code " + std::to_string(code) + " is no function but did not answer failure");
  }
  // Indices start at zero, so the count is itself the first invalid index: with 5 parameters,
  // valid ones run from 0 to 4 and 5 is asked for. A plug-in without parameters is asked for index
  // 0.
  const FFUInt32 n = p.ParameterCount();
  report->Step("parameter index " + std::to_string(n) + ", one past the last");
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) problems.Add(what + " with index " + std::to_string(n) + " (one past the last) did not answer failure");
  };
  expect(IsNullOrFailure(p.CallWithValue(ffcode::kGetParameterName, n)), "code 5 (name)");
  expect(IsFailure(p.CallWithValue(ffcode::kGetParameterDefault, n)), "code 6 (default)");
  expect(IsFailure(p.CallWithValue(ffcode::kGetParameterType, n)), "code 15 (type)");
  expect(IsFailure(p.CallWithValue(ffcode::kGetNumParameterElements, n)), "code 31 (element count)");
  expect(IsFailure(p.CallWithValue(ffcode::kGetParameterVisibility, n)), "code 45 (visibility)");
  // The parameter index is the part out of range here; element 0 is merely a plausible companion.
  // The loop below does the reverse, with a valid parameter and an element past its last.
  GetListEntryStruct element{n, 0};
  expect(IsNullOrFailure(p.CallWithPointer(ffcode::kGetParameterElementName, &element)), "code 35 (element name)");
  expect(IsFailure(p.CallWithPointer(ffcode::kGetParameterElementValue, &element)), "code 36 (element value)");
  // One element past the last of every option parameter.
  const harness::ParameterTable table = harness::ParameterTable::Describe(p);
  for (const harness::ParamInfo& q : table.All()) {
    if (!q.IsOption()) continue;
    // An option with 3 elements is asked for element 3. The name may come back null, but the value
    // must be the failure answer.
    GetListEntryStruct past{q.index, static_cast<FFUInt32>(q.elements.size())};
    report->Step("element " + std::to_string(past.ElementNumber) + " of parameter \"" + q.name + "\"");
    if (!IsNullOrFailure(p.CallWithPointer(ffcode::kGetParameterElementName, &past)) ||
        !IsFailure(p.CallWithPointer(ffcode::kGetParameterElementValue, &past)))
      problems.Add("parameter \"" + q.name + "\": element " + std::to_string(past.ElementNumber) +
                   " (one past the last) did not answer failure");
  }
  problems.Report(report, "unknown-codes", std::to_string(codes.size()) + " unknown codes and every out-of-range index answered failure");
}

// --- lifecycle ----------------------------------------------------------------------

void CheckInstances(const harness::PluginLoader& p, ChildReport* report) {
  // Keeps three instances alive at once, because shared state shows only while more than one
  // exists. No tally is passed, so this check judges answers and values, not GL hygiene.
  Problems problems;
  std::string why;
  auto context = MakeContext(&why);
  if (!context) return report->Result("instances", Verdict::kFail, "no GL context: " + why);
  report->Step("instantiating three instances");
  auto a = CheckHost::Create(p, 32, 18, &why), b = CheckHost::Create(p, 32, 18, &why),
       c = CheckHost::Create(p, 32, 18, &why);
  // A reason is written only on failure, so it holds that of the last instantiation that was
  // refused. Hosts that did come up are deinstantiated by their destructors.
  if (!a || !b || !c) return report->Result("instances", Verdict::kFail, why);
  if (a->Handle() == b->Handle() || b->Handle() == c->Handle())
    problems.Add("two instantiations returned the same handle");
  report->Step("connect, disconnect, resize");
  if (p.Connect(a->Handle()) != kFFSuccess) problems.Add("code 21 (connect) answered failure");
  if (p.Disconnect(a->Handle()) != kFFSuccess) problems.Add("code 22 (disconnect) answered failure");
  // Repeats the size the instance was made with, so the host's framebuffer still fits for the
  // frames below.
  if (p.Resize(a->Handle(), FFGLViewportStruct{0, 0, 32, 18}) != kFFSuccess) problems.Add("code 23 (resize) answered failure");
  // A value written to one instance reaches that one and no other.
  const harness::ParameterTable table = harness::ParameterTable::Describe(p);
  for (const harness::ParamInfo& q : table.All()) {
    if (!IsFloatKind(q.type)) continue;
    const float v = ProbeValue(q);
    // A probe equal to the default could not show whether it arrived or leaked, so such a
    // parameter is passed over.
    if (v == q.defaultValue) continue;
    report->Step("writing parameter \"" + q.name + "\" on the first of three instances");
    p.SetParameter(a->Handle(), q.index, v);
    const float onA = p.GetParameter(a->Handle(), q.index), onB = p.GetParameter(b->Handle(), q.index),
                onC = p.GetParameter(c->Handle(), q.index);
    // The other two were not written to and should still hold their default, which differs from
    // the probe; finding the probe there means the write reached them too.
    if (onB == v || onC == v) {
      problems.Add("parameter \"" + q.name + "\" written to one instance changed another: instances share state");
      break;
    }
    if (onA != v) {
      problems.Add("parameter \"" + q.name + "\" written to one of three instances did not reach it");
      break;
    }
    // Puts the first instance back to its default, so the next parameter and the frames below
    // start from the same settings on all three.
    p.SetParameter(a->Handle(), q.index, q.defaultValue);
  }
  for (auto* h : {&a, &b, &c}) {
    report->Step("a frame on each instance");
    // All three are still alive while each draws at time 0, so a plug-in that keeps its drawing
    // resources in one shared place can fail here.
    if ((*h)->Frame(0.0, FrameOptions{}).status != kFFSuccess) {
      problems.Add("a frame answered failure with three instances alive");
      break;
    }
  }
  report->Step("deinstantiating");
  // Released by hand because the destructor discards the answer. Afterwards the hosts hold no
  // instance and their destructors send nothing more.
  for (auto* h : {&a, &b, &c})
    if ((*h)->Release() != kFFSuccess) problems.Add("code 19 (deinstantiate) answered failure");
  problems.Report(report, "instances", "three instances made, rendered independently and released");
}

void CheckNullArguments(const harness::PluginLoader& p, ChildReport* report) {
  Problems problems;
  std::string why;
  auto context = MakeContext(&why);
  if (!context) return report->Result("null-arguments", Verdict::kFail, "no GL context: " + why);
  // The records that follow are filled in sensibly, so that the null handle is the only thing
  // wrong with each call and a failure answer can be put down to it.
  double seconds = 1.0;
  SetParameterStruct write{};
  FFGLViewportStruct viewport{0, 0, 16, 16};
  FFGLTextureStruct texture{16, 16, 16, 16, 0};
  FFGLTextureStruct* textures[1] = {&texture};
  ProcessOpenGLStruct frame{1, textures, 0};
  SetParameterElementValueStruct elementWrite{0, 0, 0.0f};
  SetBeatinfoStruct beat{120.0f, 0.0f};
  SetHostinfoStruct hostInfo{"qsharness", "1"};
  char buffer[16] = {};
  // The stated size is one less than the buffer, which starts out zeroed, so a text that fills all
  // 15 bytes still ends in a zero.
  GetStringStruct text{0, buffer, sizeof buffer - 1};
  GetParamEventsStruct events{0, nullptr};
  // Pairs a code with the record it expects. Codes without a record are sent the plain value 0
  // instead, which is what the loop's two call forms are for.
  struct Call {
    FFUInt32 code;
    const void* record;  // null: the value 0 is sent
  } const withoutHandle[] = {
      {ffcode::kGetParameterDisplay, nullptr}, {ffcode::kSetParameter, &write}, {ffcode::kGetParameter, nullptr},
      {ffcode::kGetInputStatus, nullptr},      {ffcode::kProcessOpenGL, &frame}, {ffcode::kDeinstantiateGL, nullptr},
      {ffcode::kSetTime, &seconds},            {ffcode::kConnect, nullptr},      {ffcode::kDisconnect, nullptr},
      {ffcode::kResize, &viewport},            {ffcode::kSetParameterElementValue, &elementWrite},
      {ffcode::kSetBeatInfo, &beat},           {ffcode::kSetHostInfo, &hostInfo}, {ffcode::kSetSampleRate, nullptr},
      {ffcode::kGetParameterEvents, &events},  {ffcode::kGetParameterDisplayName, &text},
  };
  for (const Call& c : withoutHandle) {
    report->Step("code " + std::to_string(c.code) + " with a null instance handle");
    const FFResult r = c.record ? p.CallWithPointer(c.code, c.record, nullptr) : p.CallWithValue(c.code, 0, nullptr);
    // Code 7 answers with a text pointer, so null is accepted for it; the other codes must give
    // the failure value itself.
    const bool ok = c.code == ffcode::kGetParameterDisplay ? IsNullOrFailure(r) : IsFailure(r);
    if (!ok) problems.Add("code " + std::to_string(c.code) + " with a null instance handle did not answer failure");
  }
  report->Step("code 18 (instantiate) with a null viewport record");
  // These three codes are sent without an instance, so the missing record is all there is to
  // refuse.
  if (!IsFailure(p.CallWithPointer(ffcode::kInstantiateGL, nullptr)))
    problems.Add("code 18 (instantiate) with a null viewport record did not answer failure");
  report->Step("code 42 (thumbnail) with a null record");
  if (!IsFailure(p.CallWithPointer(ffcode::kGetThumbnail, nullptr)))
    problems.Add("code 42 (thumbnail) with a null record did not answer failure");
  report->Step("code 50 (parameter group) with a null record");
  if (!IsFailure(p.CallWithPointer(ffcode::kGetParameterGroup, nullptr)))
    problems.Add("code 50 (parameter group) with a null record did not answer failure");
  // The remaining calls need a valid handle. Otherwise a plug-in could refuse them for the null
  // handle and its handling of the null record would go unseen.
  auto host = CheckHost::Create(p, 16, 16, &why);
  if (!host) return report->Result("null-arguments", Verdict::kFail, why);
  for (FFUInt32 code : {ffcode::kProcessOpenGL, ffcode::kSetTime, ffcode::kGetParameterDisplayName}) {
    report->Step("code " + std::to_string(code) + " with a null record on an instance");
    if (!IsFailure(p.CallWithPointer(code, nullptr, host->Handle())))
      problems.Add("code " + std::to_string(code) + " with a null record did not answer failure");
  }
  // Released before the errors are drained, so that those raised by deinstantiating are forgotten
  // as well.
  host->Release();
  host->DrainErrors();
  problems.Report(report, "null-arguments", "every null handle and null record answered failure");
}

}  // namespace

void RunDescriptionGroup(const CheckSettings& s, const std::string& from, ChildReport* report) {
  // Opened without a GL context: the plug-in must be able to describe itself with none current.
  // CheckParameters makes its own for the part that needs an instance.
  const GroupPlugin group = OpenGroup(s, "info", false, report);
  if (!group.plugin) return;
  harness::PluginLoader* p = group.plugin.get();
  // Begin runs before the check's body, so the steps the body announces fall under the right
  // check. The four are independent of one another, which lets a run leave out some of them.
  if (Selected("info", from)) report->Begin("info"), CheckInfoBlock(*p, report);
  if (Selected("extended-info", from)) report->Begin("extended-info"), CheckExtendedInfo(*p, report);
  if (Selected("parameters", from)) report->Begin("parameters"), CheckParameters(*p, report);
  if (Selected("unknown-codes", from)) report->Begin("unknown-codes"), CheckUnknownCodes(*p, report);
}

// The first two checks make their own contexts; the last two share one measurement and are
// reported from it one after the other.
void RunLifecycleGroup(const CheckSettings& s, const std::string& from, ChildReport* report) {
  const GroupPlugin group = OpenGroup(s, "instances", false, report);
  if (!group.plugin) return;
  harness::PluginLoader* p = group.plugin.get();
  std::string why;
  if (Selected("instances", from)) report->Begin("instances"), CheckInstances(*p, report);
  if (Selected("null-arguments", from)) report->Begin("null-arguments"), CheckNullArguments(*p, report);
  // The soak runs only if "memory" is selected; "gl-objects" merely decides whether its half of
  // the outcome is reported too.
  if (!Selected("memory", from)) return;
  // Both growth checks come from one soak.
  report->Begin(Selected("gl-objects", from) ? "gl-objects" : "memory");
  report->Step("instance cycles on one context and on fresh contexts");
  qstool::SoakPlan plan;
  plan.print = false;
  // The quick plan makes 50 cycles instead of 200 and 14 contexts instead of 40. In both plans the
  // warm-up counts stay well below the totals; raise or lower them together.
  plan.cycles = s.quick ? 50 : 200;
  plan.warmupCycles = s.quick ? 10 : 50;
  plan.contexts = s.quick ? 14 : 40;
  plan.warmupContexts = s.quick ? 4 : 10;
  qstool::SoakOutcome o;
  if (!qstool::MeasureSoak(*p, plan, &o, &why)) {
    // Without a measurement neither check has an answer, so both fail with the same reason.
    if (Selected("gl-objects", from)) report->Result("gl-objects", Verdict::kFail, why);
    report->Result("memory", Verdict::kFail, why);
    return;
  }
  if (Selected("gl-objects", from)) {
    // An empty text stands for no growth; otherwise it names what was left behind and goes into
    // the reason.
    if (o.objectGrowth.empty())
      report->Result("gl-objects", Verdict::kPass,
                     "no names left behind over " + std::to_string(o.measuredCycles) + " instance cycles");
    else
      report->Result("gl-objects", Verdict::kFail,
                     "GL objects left behind over " + std::to_string(o.measuredCycles) +
                         " instance cycles on one context: " + o.objectGrowth);
  }
  report->Begin("memory");
  char text[200];
  // The plus sign in the format shows the direction of growth, so 1.5 prints as "+1.5". snprintf
  // cuts the text at the buffer's end rather than running past it.
  std::snprintf(text, sizeof text,
                "resident growth %+.1f MiB over %d cycles and %+.1f MiB over %d fresh contexts, the reference's %+.1f and %+.1f",
                o.plugOneMiB, o.measuredCycles, o.plugFreshMiB, o.measuredContexts, o.refOneMiB, o.refFreshMiB);
  // The verdict rests on the soak's own finding, not on the numbers formatted above, which are
  // shown only on a pass.
  if (o.memoryGrowth.empty()) report->Result("memory", Verdict::kPass, text);
  else report->Result("memory", Verdict::kFail, o.memoryGrowth);
}

}  // namespace qscheck
