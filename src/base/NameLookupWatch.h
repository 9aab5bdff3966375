#pragma once
// Told of every name this thread looks up in a table of names (the layer
// actions and effects, the transitions and screen filters) while it is set:
// the machine check that drives every native with its number cells at the
// 32-bit edge learns from it which text cells choose an entry by name, and
// drives the native once with each name the table holds, so that an entry
// added to a table is driven without a list of its own.
#include <string>
#include <string_view>
#include <vector>

namespace orrivel {

class NameLookupWatch {
 public:
  // name: what was asked for; names: every name the table holds, in order.
  virtual void LookedUp(std::string_view name, const std::vector<std::string>& names) = 0;

  // The watch of the calling thread (null: none).
  static void Set(NameLookupWatch* watch);
  static NameLookupWatch* Current();

  // Tells the calling thread's watch, if any, of a look-up of name in the
  // records (each with a `name`); costs a test when no watch is set.
  template <class Records>
  static void Tell(std::string_view name, const Records& records) {
    NameLookupWatch* watch = Current();
    if (watch == nullptr) [[likely]] return;
    std::vector<std::string> names;
    names.reserve(records.size());
    for (const auto& record : records) names.emplace_back(record.name);
    watch->LookedUp(name, names);
  }

 protected:
  ~NameLookupWatch() = default;
};

}  // namespace orrivel
