#pragma once
// What was drawn into a picture, kept in the picture for whoever shows it.
//
// Every change takes the next stamp of one process-wide sequence, and the
// last few changed rectangles stay with their stamps. A viewer remembers
// the stamp it last saw and, at its own pace, learns the rectangles drawn
// after it: any number of viewers read one picture without taking anything
// from one another, and a picture that keeps no dirty region records as
// well as one that does. When more was drawn than the record keeps, the
// viewer is told to take the whole picture as changed.
//
// The stamps come from one sequence for every picture, so a stamp a viewer
// saw on one picture is never mistaken for a later one of another picture
// that took its place.
#include <array>
#include <cstddef>
#include <cstdint>

#include "raster/Rect.h"

namespace orrivel {

class DrawingRecord {
 public:
  // Rectangles kept; a change that lies close to the newest one and is no
  // smaller is merged into it instead (the strips of a wipe).
  static constexpr size_t kKept = 16;

  // Records a change inside rect, cut to width x height. An empty rectangle
  // (a writer that did not say where) counts as the whole picture.
  void Add(const Rect& rect, int32_t width, int32_t height);

  // The stamp of the last change; 0 before the first.
  uint64_t LastStamp() const { return last_; }

  // Calls visit(rect) for each rectangle drawn after the stamp `seen`;
  // false when some of them are no longer kept (the caller then takes the
  // whole picture as changed, and visit may have been called for some).
  template <class Visit>
  bool VisitSince(uint64_t seen, Visit&& visit) const {
    if (forgotten_ > seen) return false;
    for (size_t i = 0; i < held_; ++i) {
      const Entry& entry = entries_[(first_ + i) % kKept];
      if (entry.stamp > seen) visit(entry.rect);
    }
    return true;
  }

 private:
  struct Entry {
    uint64_t stamp = 0;
    Rect rect;
  };
  std::array<Entry, kKept> entries_{};
  size_t first_ = 0;
  size_t held_ = 0;
  uint64_t last_ = 0;
  // The newest stamp among the entries dropped to make room.
  uint64_t forgotten_ = 0;
};

}  // namespace orrivel
