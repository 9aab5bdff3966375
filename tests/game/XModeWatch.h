#pragma once
// Watches a virtual X display's mode as another client of it: gives its
// output more modes through the resize-and-rotate extension (the server
// starts with its screen's size alone) and counts every change of the
// mode the output shows, as a player's monitor would go through them.
// The server drops the added modes when this connection closes.
#include <string>
#include <utility>
#include <vector>

namespace orrivel::test {

class XModeWatch {
 public:
  explicit XModeWatch(const std::string& display);
  ~XModeWatch();
  XModeWatch(const XModeWatch&) = delete;
  XModeWatch& operator=(const XModeWatch&) = delete;

  // False where the extension (or the library for it) is missing, or no
  // display was named.
  bool Available() const { return connection_ != nullptr; }
  // A mode no larger than the server's screen.
  bool Add(int width, int height);
  // Width and height of the mode the output shows now.
  std::pair<int, int> Shown();
  // Every mode the output went to since the watch began (or since the last
  // call), in order; reads what the server has told so far.
  std::vector<std::pair<int, int>> TakeChanges();

 private:
  void* connection_ = nullptr;
  int eventBase_ = 0;
};

}  // namespace orrivel::test
