#pragma once
// A table of programs, one row per program (or per array of variants of
// one program): where it lives in the table's owner, what it is built from,
// when it is built and its samplers' units. Building, the lazy builds and
// releasing walk the rows, for every owner of a program table alike.

#include <string>
#include <type_traits>

#include "glbase/ProgramSource.h"
#include "glbase/SamplerTable.h"
#include "glbase/ShaderProgram.h"

// `Context` is what the texts and the choice to build are read from; it is
// handed to the walks as a pointer, which a table may allow to be null.
template <class Owner, class Context>
struct ProgramRow {
  const char* name;
  // The program, or variant `variant` of the row's `variants`.
  ShaderProgram& (*program)(Owner& owner, int variant);
  // What that program is built from.
  ProgramSource (*source)(const Context* context, int variant);
  SamplerTable samplers;
  // Built with the table when this holds (always where null) ...
  bool (*wanted)(const Context* context) = nullptr;
  // ... or, where given, by the first frame that needs it, after which a
  // failure is final until the table is released.
  bool Owner::*failedOnce = nullptr;
  int variants = 1;
};

namespace program_table {

template <class Member>
struct MemberOf;
template <class Owner, class Type>
struct MemberOf<Type Owner::*> {
  using OwnerType = Owner;
  using MemberType = Type;
};

}  // namespace program_table

// A row's `program` for a member of its owner: a program, or an array of
// variants indexed by the variant.
template <auto member>
ShaderProgram& ProgramIn(typename program_table::MemberOf<decltype(member)>::OwnerType& owner,
                         int variant) {
  if constexpr (std::is_array_v<typename program_table::MemberOf<decltype(member)>::MemberType>)
    return (owner.*member)[variant];
  else
    return owner.*member;
}

template <class Owner, class Context>
class ProgramTable {
 public:
  using Row = ProgramRow<Owner, Context>;

  template <std::size_t N>
  constexpr ProgramTable(const Row (&rows)[N]) : rows_(rows) {}

  TableView<Row> Rows() const { return rows_; }

  // Builds every program built with the table whose row wants it, in row
  // order, each given its samplers' units; stops at the first failure.
  bool Build(Owner& owner, const Context* context) const {
    for (const Row& row : rows_) {
      if (row.failedOnce || (row.wanted && !row.wanted(context))) continue;
      for (int v = 0; v < row.variants; ++v)
        if (!BuildOne(row, row.program(owner, v), context, v)) return false;
    }
    return true;
  }

  // A program built by the first frame that needs it: ready, or built now;
  // false once it has failed.
  bool Ensure(Owner& owner, const Context* context, const ShaderProgram& which) const {
    for (const Row& row : rows_) {
      for (int v = 0; v < row.variants; ++v) {
        ShaderProgram& program = row.program(owner, v);
        if (&program != &which) continue;
        if (program.IsReady()) return true;
        // A program built with the table is not built again here.
        if (!row.failedOnce) return false;
        bool& failed = owner.*row.failedOnce;
        if (failed) return false;
        if (BuildOne(row, program, context, v)) return true;
        program.FreeProgram();
        failed = true;
        return false;
      }
    }
    return false;
  }

  // Frees every program and forgets the failures.
  void Release(Owner& owner) const {
    ForEach(owner, [](const Row&, int, ShaderProgram& program) { program.FreeProgram(); });
    for (const Row& row : rows_)
      if (row.failedOnce) owner.*row.failedOnce = false;
  }

  // visit(row, variant, program) for every program of the table.
  template <class Visit>
  void ForEach(Owner& owner, Visit&& visit) const {
    for (const Row& row : rows_)
      for (int v = 0; v < row.variants; ++v) visit(row, v, row.program(owner, v));
  }
  template <class Visit>
  void ForEach(const Owner& owner, Visit&& visit) const {
    // Finding a program changes nothing; the visit sees it const.
    ForEach(const_cast<Owner&>(owner), [&](const Row& row, int v, const ShaderProgram& program) {
      visit(row, v, program);
    });
  }

 private:
  static bool BuildOne(const Row& row, ShaderProgram& program, const Context* context, int v) {
    if (!program.Build(row.source(context, v))) return false;
    program.AssignSamplerUnits(row.samplers);
    return true;
  }

  TableView<Row> rows_;
};
