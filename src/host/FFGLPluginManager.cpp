/*
 * Builds and edits the list of parameter descriptors. The Describe methods each append one entry
 * through AppendDescriptor; the setters then find it by index through Descriptor, so a parameter
 * must be described before it is adjusted. Changes the host should hear about are gathered as bits
 * in the descriptor's eventFlags, which stay set until a reader of the list clears them.
 */
#include "host/FFGLPluginManager.h"

#include <algorithm>
#include <utility>

CFFGLPluginManager::~CFFGLPluginManager() = default;

// The reference points into the vector and may dangle after the next append, so callers finish
// with it at once.
ParamDescriptor& CFFGLPluginManager::AppendDescriptor(FFUInt32 index, const std::string& name,
                                                      FFUInt32 type) {
  ParamDescriptor d;
  d.index = static_cast<std::int32_t>(index);
  d.name = name;
  d.type = static_cast<std::int32_t>(type);
  descriptors_.push_back(std::move(d));
  return descriptors_.back();
}

void CFFGLPluginManager::DescribeParam(FFUInt32 index, const std::string& name, FFUInt32 type,
                                       float defaultValue) {
  // Only the standard type is limited: a default of 1.5 becomes 1 here, while other types keep
  // theirs. SetDefaultValue does not clamp and can restore the true value.
  if (type == fftype::kStandard) {
    if (defaultValue > 1.0f) defaultValue = 1.0f;
    if (defaultValue < 0.0f) defaultValue = 0.0f;
  }
  AppendDescriptor(index, name, type).defaultValue = defaultValue;
}

void CFFGLPluginManager::DescribeOptionParam(FFUInt32 index, const std::string& name,
                                             FFUInt32 elementCount, float defaultValue) {
  ParamDescriptor& d = AppendDescriptor(index, name, fftype::kOption);
  // Replaces the single unnamed element a descriptor starts with by elementCount blank ones, which
  // SetElement fills in later; it cannot add more.
  d.elements.assign(elementCount, ParamElement{});
  d.defaultValue = defaultValue;
}

void CFFGLPluginManager::DescribeTextParam(FFUInt32 index, const std::string& name, FFUInt32 type,
                                           const std::string& defaultText) {
  AppendDescriptor(index, name, type).defaultText = defaultText;
}

void CFFGLPluginManager::DescribeFileParam(FFUInt32 index, const std::string& name,
                                           const std::vector<std::string>& extensions,
                                           const std::string& defaultText) {
  ParamDescriptor& d = AppendDescriptor(index, name, fftype::kFile);
  d.fileExtensions = extensions;
  d.defaultText = defaultText;
}

const ParamDescriptor* CFFGLPluginManager::Descriptor(FFUInt32 index) const {
  // Indices equal positions in every list this plug-in builds; the search
  // keeps the answer right even for a list that was described out of order.
  if (index < descriptors_.size() &&
      descriptors_[index].index == static_cast<std::int32_t>(index)) {
    return &descriptors_[index];
  }
  for (const ParamDescriptor& d : descriptors_) {
    // Negative indices are skipped because the cast would make -1 match 4294967295. Where two
    // entries share an index, the first one found here is returned.
    if (d.index >= 0 && static_cast<FFUInt32>(d.index) == index) return &d;
  }
  return nullptr;
}

ParamDescriptor* CFFGLPluginManager::Descriptor(FFUInt32 index) {
  // as_const selects the const overload; without it this method would call itself. Casting the
  // const away is sound because this object is not const.
  return const_cast<ParamDescriptor*>(std::as_const(*this).Descriptor(index));
}

void CFFGLPluginManager::SetElement(FFUInt32 index, FFUInt32 element, const std::string& name,
                                    float value) {
  ParamDescriptor* d = Descriptor(index);
  if (!d || element >= d->elements.size()) return;
  d->elements[element].name = name;
  d->elements[element].value = value;
}

void CFFGLPluginManager::SetRangeOf(FFUInt32 index, float minimum, float maximum) {
  if (ParamDescriptor* d = Descriptor(index)) {
    d->minimum = minimum;
    d->maximum = maximum;
  }
}

void CFFGLPluginManager::SetDisplayName(FFUInt32 index, const std::string& text, bool notify) {
  ParamDescriptor* d = Descriptor(index);
  if (!d) return;
  // Compared before the new text is stored, so setting the same text again raises no event. With
  // notify false the text changes silently.
  if (notify && d->displayName != text) d->eventFlags |= ffevent::kDisplayName;
  d->displayName = text;
}

void CFFGLPluginManager::SetVisible(FFUInt32 index, bool visible, bool notify) {
  ParamDescriptor* d = Descriptor(index);
  if (!d) return;
  // As with the display name, only a real change raises the event, and the bit joins those already
  // waiting.
  if (notify && d->visible != visible) d->eventFlags |= ffevent::kVisibility;
  d->visible = visible;
}

void CFFGLPluginManager::SetGroupName(FFUInt32 index, const std::string& text) {
  if (ParamDescriptor* d = Descriptor(index)) d->group = text;
}

void CFFGLPluginManager::MarkParamEvents(FFUInt32 index, std::uint64_t flags) {
  if (ParamDescriptor* d = Descriptor(index)) d->eventFlags |= flags;
}

void CFFGLPluginManager::SetDefaultValue(FFUInt32 index, float value) {
  if (ParamDescriptor* d = Descriptor(index)) d->defaultValue = value;
}
