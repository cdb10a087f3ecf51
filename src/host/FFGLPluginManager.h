#pragma once
// The host's view of the parameter list: descriptors in registration order.
// Every operation that names an index no descriptor has does nothing.

#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"
#include "host/ParamDescriptor.h"

class CFFGLPluginManager {
 public:
  CFFGLPluginManager() = default;
  virtual ~CFFGLPluginManager();
  CFFGLPluginManager(const CFFGLPluginManager&) = delete;
  CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

  // A standard-float default is clamped to 0..1 here; callers that want the
  // host to see the true default write it afterwards.
  void DescribeParam(FFUInt32 index, const std::string& name, FFUInt32 type, float defaultValue);
  void DescribeOptionParam(FFUInt32 index, const std::string& name, FFUInt32 elementCount,
                           float defaultValue);
  void DescribeTextParam(FFUInt32 index, const std::string& name, FFUInt32 type,
                         const std::string& defaultText);
  void DescribeFileParam(FFUInt32 index, const std::string& name,
                         const std::vector<std::string>& extensions, const std::string& defaultText);

  void SetElement(FFUInt32 index, FFUInt32 element, const std::string& name, float value);
  void SetRangeOf(FFUInt32 index, float minimum, float maximum);
  void SetDisplayName(FFUInt32 index, const std::string& text, bool notify);
  void SetVisible(FFUInt32 index, bool visible, bool notify);
  void SetGroupName(FFUInt32 index, const std::string& text);
  void MarkParamEvents(FFUInt32 index, std::uint64_t flags);
  void SetDefaultValue(FFUInt32 index, float value);

  FFUInt32 ParamCount() const { return static_cast<FFUInt32>(descriptors_.size()); }
  // Null when no descriptor has that index.
  const ParamDescriptor* Descriptor(FFUInt32 index) const;
  ParamDescriptor* Descriptor(FFUInt32 index);
  std::vector<ParamDescriptor>& Descriptors() { return descriptors_; }
  const std::vector<ParamDescriptor>& Descriptors() const { return descriptors_; }

 private:
  ParamDescriptor& AppendDescriptor(FFUInt32 index, const std::string& name, FFUInt32 type);
  std::vector<ParamDescriptor> descriptors_;
};
