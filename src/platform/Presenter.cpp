/*
 * Keeps each window's drawn menu picture in a map under the presenter's recursive lock, answers
 * whether a client point falls on that menu's bar, and copies a menu's bar and pop-up into an
 * output buffer cut to its edges. Storing or removing a menu calls WindowMenuChanged so a
 * presenter can show the change.
 */
#include "platform/Presenter.h"

#include <algorithm>

namespace orrivel::platform {

void Presenter::SetWindowMenu(WindowId window, WindowMenuPicture picture) {
  const PresenterLock locked(mutex_);
  // A picture with neither a bar nor a pop-up removes the entry, and the change hook fires only
  // when an entry was actually there.
  if (!picture.HasBar() && !picture.HasPopup()) {
    if (menus_.erase(window) != 0) WindowMenuChanged(window);
    return;
  }
  menus_[window] = std::move(picture);
  WindowMenuChanged(window);
}

const WindowMenuPicture* Presenter::WindowMenu(WindowId window) const {
  const PresenterLock locked(mutex_);
  auto it = menus_.find(window);
  return it == menus_.end() ? nullptr : &it->second;
}

bool Presenter::MenuBarContains(WindowId window, Point client) const {
  const PresenterLock locked(mutex_);
  const WindowMenuPicture* menu = WindowMenu(window);
  if (menu == nullptr || !menu->HasBar()) return false;
  // Client y counts from the picture's top, so a bar above the picture starts at -barHeight: a bar
  // 20 rows high covers y -20 to -1.
  const int32_t top = -menu->RowsAbove();
  return client.x >= 0 && client.x < menu->barWidth && client.y >= top && client.y < top + menu->barHeight;
}

namespace {

// Copies a picture of w x h words to (x, y) of the output, cut to it.
void Blit(const std::vector<uint32_t>& picture, int32_t w, int32_t h, int32_t x, int32_t y, uint32_t* output,
          int32_t width, int32_t height) {
  // Columns are clipped once for all rows: x -3, w 10 into a width of 5 gives left 0 and right 5,
  // with each source row read from column 3.
  const int32_t left = std::max(0, x), right = std::min(width, x + w);
  if (left >= right) return;
  for (int32_t row = std::max(0, y); row < std::min(height, y + h); ++row) {
    const uint32_t* src = picture.data() + size_t(row - y) * w + (left - x);
    std::copy(src, src + (right - left), output + size_t(row) * width + left);
  }
}

}  // namespace

void DrawWindowMenu(const WindowMenuPicture& menu, uint32_t* output, int32_t width, int32_t height) {
  if (output == nullptr) return;
  if (menu.HasBar()) Blit(menu.bar, menu.barWidth, menu.barHeight, 0, 0, output, width, height);
  if (menu.HasPopup()) {
    Blit(menu.popup, menu.popupWidth, menu.popupHeight, menu.popupAt.x, menu.popupAt.y, output, width, height);
  }
}

}  // namespace orrivel::platform
