#pragma once
// The shader side of a parameter: an object holding the current value,
// uploaded every frame as a uniform named after the parameter. Objects are
// shared: the plug-in's list holds one reference, lookups hand out more.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

namespace ffglqs {

class Param {
 public:
  Param(std::string name, FFUInt32 type = fftype::kStandard, float value = 0.0f);
  virtual ~Param();

  virtual void Write(float value);
  virtual float Read() const;
  // The value the frame renders with, in the shaders and in the passes alike:
  // what Read() gives unless the kind says otherwise.
  virtual float RenderValue() const { return Read(); }

  const std::string& Name() const { return name_; }
  FFUInt32 Type() const { return type_; }

  static std::shared_ptr<Param> Create(std::string name, FFUInt32 type = fftype::kStandard,
                                       float value = 0.0f);

 protected:
  float value_ = 0.0f;

 private:
  std::string name_;
  FFUInt32 type_;
};

class ParamRange : public Param {
 public:
  struct Range {
    float min = 0.0f;
    float max = 1.0f;
  };
  // The value is kept as given; the range is only reported to the host.
  ParamRange(std::string name, float value, Range range, FFUInt32 type = fftype::kStandard);

  Range GetRange() const { return range_; }
  bool HeldInRange() const { return held_; }

  // A held parameter renders within its range, and a value that is not a
  // number renders as the default; the host still reads back what it wrote.
  float RenderValue() const override;

  static std::shared_ptr<ParamRange> Create(std::string name, float value, Range range);
  static std::shared_ptr<ParamRange> CreateInteger(std::string name, float value, Range range);
  // For a parameter that several stages read, some of them in shaders: every
  // stage then sees the same value whatever the host writes.
  static std::shared_ptr<ParamRange> CreateHeld(std::string name, float value, Range range);

 private:
  Range range_;
  float default_ = 0.0f;
  bool held_ = false;
};

class ParamOption : public Param {
 public:
  struct Element {
    std::string name;
    float value = 0.0f;
  };
  ParamOption(std::string name, std::vector<Element> elements, std::size_t defaultIndex);

  // An index within the list selects that element and keeps the written float;
  // anything else (negative, too large, NaN) selects element 0 with value 0.
  void Write(float value) override;

  const std::vector<Element>& Elements() const { return elements_; }
  const std::string& SelectedName() const { return selectedName_; }
  float SelectedValue() const { return selectedValue_; }
  std::size_t SelectedIndex() const { return selectedIndex_; }
  // The selected element's index: the element the host shows is the one
  // that renders, also for a fractional write (1.6 renders element 1).
  float RenderValue() const override { return static_cast<float>(selectedIndex_); }

  static std::shared_ptr<ParamOption> Create(std::string name, std::vector<Element> elements,
                                             std::size_t defaultIndex = 0);

 private:
  std::vector<Element> elements_;
  std::string selectedName_;
  float selectedValue_ = 0.0f;
  std::size_t selectedIndex_ = 0;
};

class ParamBool : public Param {
 public:
  ParamBool(std::string name, bool value);
  void Write(float value) override;  // stores 1.0 for any non-zero value, else 0.0
  static std::shared_ptr<ParamBool> Create(std::string name, bool value = false);
};

class ParamEvent : public Param {
 public:
  explicit ParamEvent(std::string name);
  static std::shared_ptr<ParamEvent> Create(std::string name);
};

// Seen by the shaders for exactly one frame after the host writes it: the
// plug-in resets it to 0 after every frame.
class ParamTrigger : public ParamEvent {
 public:
  explicit ParamTrigger(std::string name);
  void Reset() { value_ = 0.0f; }
  static std::shared_ptr<ParamTrigger> Create(std::string name);
};

class ParamText : public Param {
 public:
  ParamText(std::string name, std::string text, FFUInt32 type = fftype::kText);
  const std::string& Text() const { return text_; }
  void SetText(const char* text);  // null counts as empty
  static std::shared_ptr<ParamText> Create(std::string name, std::string text = std::string());

 private:
  std::string text_;
};

class ParamFile : public ParamText {
 public:
  ParamFile(std::string name, std::vector<std::string> extensions, std::string text);
  const std::vector<std::string>& Extensions() const { return extensions_; }
  static std::shared_ptr<ParamFile> Create(std::string name, std::vector<std::string> extensions,
                                           std::string text = std::string());

 private:
  std::vector<std::string> extensions_;
};

// Audio spectrum bins, refreshed every frame from the descriptor's elements.
class ParamFFT : public Param {
 public:
  ParamFFT(std::string name, std::size_t binCount);
  std::vector<float>& Bins() { return bins_; }
  const std::vector<float>& Bins() const { return bins_; }
  static std::shared_ptr<ParamFFT> Create(std::string name, std::size_t binCount);

 private:
  std::vector<float> bins_;
};

using ParamList = std::vector<std::shared_ptr<Param>>;

}  // namespace ffglqs
