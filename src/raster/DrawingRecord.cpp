#include "raster/DrawingRecord.h"

#include <algorithm>
#include <atomic>

namespace orrivel {

namespace {

// The one thing records share between threads. A record itself is written
// and read on one thread: every picture a sprite shows is drawn on the
// thread that owns the scene, whose canvases read it; the program's own
// boxes, dialogs and menu bar draw pictures no sprite shows on the window
// thread beside it, and a movie's thread fills frame buffers, no surfaces.
std::atomic<uint64_t> gNextStamp{1};

int64_t Area(const Rect& r) { return (int64_t{r.right} - r.left) * (int64_t{r.bottom} - r.top); }

Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

void DrawingRecord::Add(const Rect& rect, int32_t width, int32_t height) {
  const Rect whole{0, 0, std::max(width, 0), std::max(height, 0)};
  Rect drawn = whole;
  if (rect.left < rect.right && rect.top < rect.bottom && !IntersectRects(&drawn, rect, whole)) return;
  last_ = gNextStamp.fetch_add(1, std::memory_order_relaxed);
  if (held_ > 0) {
    // Close to the newest change and no smaller than it (the next glyph of
    // a line, the other strip of a wipe): one rectangle round both. A
    // viewer that saw the newest then repaints at most twice what was
    // drawn since.
    Entry& newest = entries_[(first_ + held_ - 1) % kKept];
    const Rect joined = Union(newest.rect, drawn);
    if (Area(joined) <= 2 * Area(drawn)) {
      newest = Entry{last_, joined};
      return;
    }
  }
  if (held_ == kKept) {
    forgotten_ = entries_[first_].stamp;
    first_ = (first_ + 1) % kKept;
    --held_;
  }
  entries_[(first_ + held_) % kKept] = Entry{last_, drawn};
  ++held_;
}

}  // namespace orrivel
