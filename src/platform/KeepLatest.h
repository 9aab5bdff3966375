#pragma once
// A record that a long run keeps appending to (a log, a transcript) keeps
// only its latest entries: at least `limit` of them, in order, and never
// more than twice that. The older half goes at once, so an entry costs the
// same on average however long the run.
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace orrivel::platform {

template <class T>
void KeepLatest(std::vector<T>& record, T entry, size_t limit) {
  if (record.size() >= 2 * limit) record.erase(record.begin(), record.end() - std::ptrdiff_t(limit));
  record.push_back(std::move(entry));
}

}  // namespace orrivel::platform
