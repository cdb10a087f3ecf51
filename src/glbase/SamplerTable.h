#pragma once
// Which texture unit each sampler of a program reads. A program is given its
// table once, when it is built; a draw then only binds textures to units, so
// no sampler uniform is set per frame.

#include <GL/glew.h>

#include <cstddef>

struct SamplerUnit {
  GLuint unit;
  const char* sampler;
};

// A view of a constant table of rows.
template <class Row>
class TableView {
 public:
  constexpr TableView() = default;
  template <std::size_t N>
  constexpr TableView(const Row (&rows)[N]) : rows_(rows), count_(N) {}
  constexpr TableView(const Row* rows, std::size_t count) : rows_(rows), count_(count) {}
  constexpr const Row* begin() const { return rows_; }
  constexpr const Row* end() const { return rows_ + count_; }
  constexpr std::size_t size() const { return count_; }

 private:
  const Row* rows_ = nullptr;
  std::size_t count_ = 0;
};

using SamplerTable = TableView<SamplerUnit>;

namespace sampler_table {

constexpr bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace sampler_table

// True when no two rows share a unit or a sampler name: two samplers on one
// unit would read the same texture, and a name listed twice can keep only
// one of its units.
template <std::size_t N>
constexpr bool OneUnitPerSampler(const SamplerUnit (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (table[i].unit == table[j].unit ||
          sampler_table::SameName(table[i].sampler, table[j].sampler))
        return false;
  return true;
}
