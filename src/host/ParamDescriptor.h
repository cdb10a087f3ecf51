#pragma once
// What the host sees of one parameter. Descriptors are plain values kept in
// registration order by CFFGLPluginManager; a descriptor's index is its host
// index and equals its position in the list.

#include <cstdint>
#include <string>
#include <vector>

struct ParamElement {
  std::string name;
  float value = 0.0f;
};

struct ParamDescriptor {
  std::int32_t index = 0;
  std::string name;         // registered name; also the uniform name
  std::string displayName;  // what the host shows (code 51)
  std::int32_t type = 10;
  // Option elements; every other kind carries one unnamed element.
  std::vector<ParamElement> elements = std::vector<ParamElement>(1);
  std::vector<std::int32_t> integerList;
  std::int32_t usage = 0;
  bool visible = true;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float defaultValue = 0.0f;
  std::string defaultText;
  std::vector<std::string> fileExtensions;
  std::uint64_t eventFlags = 0;
  std::string group;
};
