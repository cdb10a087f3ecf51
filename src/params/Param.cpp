/*
 * Implements the parameter kinds, which differ mainly in what a write stores and what a frame
 * renders with. The base keeps the written float as it is; options and booleans normalise it in
 * Write(), while a held range leaves it alone and corrects it only in RenderValue(). The Create
 * functions wrap the constructors and return shared pointers, so a parameter lives as long as its
 * last holder.
 */
#include "params/Param.h"

#include <cmath>
#include <utility>

namespace ffglqs {

Param::Param(std::string name, FFUInt32 type, float value)
    : value_(value), name_(std::move(name)), type_(type) {}
Param::~Param() = default;
void Param::Write(float value) { value_ = value; }
float Param::Read() const { return value_; }
std::shared_ptr<Param> Param::Create(std::string name, FFUInt32 type, float value) {
  return std::make_shared<Param>(std::move(name), type, value);
}

ParamRange::ParamRange(std::string name, float value, Range range, FFUInt32 type)
    : Param(std::move(name), type, value), range_(range), default_(value) {}

// With a held range of 0 to 1, a written 1.7 renders as 1 and -0.2 as 0, while Read() still
// returns what was written.
float ParamRange::RenderValue() const {
  if (!held_) return value_;
  // Must come before the clamp: fmax ignores a NaN operand, so NaN would render as the minimum
  // instead of the default.
  if (std::isnan(value_)) return default_;
  return std::fmin(std::fmax(value_, range_.min), range_.max);
}
std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float value, Range range) {
  return std::make_shared<ParamRange>(std::move(name), value, range);
}
// Only the reported type differs; nothing rounds, so a written 2.5 reads back as 2.5.
std::shared_ptr<ParamRange> ParamRange::CreateInteger(std::string name, float value, Range range) {
  return std::make_shared<ParamRange>(std::move(name), value, range, fftype::kInteger);
}
std::shared_ptr<ParamRange> ParamRange::CreateHeld(std::string name, float value, Range range) {
  auto p = std::make_shared<ParamRange>(std::move(name), value, range);
  p->held_ = true;
  return p;
}

ParamOption::ParamOption(std::string name, std::vector<Element> elements, std::size_t defaultIndex)
    : Param(std::move(name), fftype::kOption), elements_(std::move(elements)) {
  // Goes through Write() so that the index, name and value agree from the start; a default index
  // past the end falls back to element 0. elements_ is already filled here, and a virtual call in
  // a constructor runs this class's version.
  Write(static_cast<float>(defaultIndex));
}

void ParamOption::Write(float value) {
  // Truncation toward zero: -0.5 selects element 0, -1 and below are out of
  // range, and NaN never compares as inside the list.
  const bool inside = value > -1.0f && value < static_cast<float>(elements_.size());
  std::size_t k = 0;
  if (inside) {
    // The cast is defined only because the range was checked first. With three elements, 2.9 gives
    // index 2 and keeps 2.9, while 3.0 fails the check and gives index 0 with value 0.
    k = static_cast<std::size_t>(value);
    value_ = value;
  } else {
    value_ = 0.0f;
  }
  selectedIndex_ = elements_.empty() ? 0 : k;
  // Without elements there is nothing to index, so this returns before the lookups below.
  if (elements_.empty()) {
    selectedName_.clear();
    selectedValue_ = 0.0f;
    return;
  }
  selectedName_ = elements_[k].name;
  selectedValue_ = elements_[k].value;
}

std::shared_ptr<ParamOption> ParamOption::Create(std::string name, std::vector<Element> elements,
                                                 std::size_t defaultIndex) {
  return std::make_shared<ParamOption>(std::move(name), std::move(elements), defaultIndex);
}

ParamBool::ParamBool(std::string name, bool value)
    : Param(std::move(name), fftype::kBoolean, value ? 1.0f : 0.0f) {}
// NaN compares unequal to zero and so stores 1.
void ParamBool::Write(float value) { value_ = value != 0.0f ? 1.0f : 0.0f; }
std::shared_ptr<ParamBool> ParamBool::Create(std::string name, bool value) {
  return std::make_shared<ParamBool>(std::move(name), value);
}

ParamEvent::ParamEvent(std::string name) : Param(std::move(name), fftype::kEvent) {}
std::shared_ptr<ParamEvent> ParamEvent::Create(std::string name) {
  return std::make_shared<ParamEvent>(std::move(name));
}

// Has the same type code as a plain event, so only the C++ class tells the two apart.
ParamTrigger::ParamTrigger(std::string name) : ParamEvent(std::move(name)) {}
std::shared_ptr<ParamTrigger> ParamTrigger::Create(std::string name) {
  return std::make_shared<ParamTrigger>(std::move(name));
}

ParamText::ParamText(std::string name, std::string text, FFUInt32 type)
    : Param(std::move(name), type), text_(std::move(text)) {}
// The test is needed because assigning a null char pointer to a std::string is undefined.
void ParamText::SetText(const char* text) { text_ = text ? text : ""; }
std::shared_ptr<ParamText> ParamText::Create(std::string name, std::string text) {
  return std::make_shared<ParamText>(std::move(name), std::move(text));
}

ParamFile::ParamFile(std::string name, std::vector<std::string> extensions, std::string text)
    : ParamText(std::move(name), std::move(text), fftype::kFile), extensions_(std::move(extensions)) {}
std::shared_ptr<ParamFile> ParamFile::Create(std::string name, std::vector<std::string> extensions,
                                             std::string text) {
  return std::make_shared<ParamFile>(std::move(name), std::move(extensions), std::move(text));
}

ParamFFT::ParamFFT(std::string name, std::size_t binCount)
    : Param(std::move(name), fftype::kBuffer), bins_(binCount, 0.0f) {}
std::shared_ptr<ParamFFT> ParamFFT::Create(std::string name, std::size_t binCount) {
  return std::make_shared<ParamFFT>(std::move(name), binCount);
}

}  // namespace ffglqs
