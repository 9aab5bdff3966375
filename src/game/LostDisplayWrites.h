#pragma once
// While it lives, a display lost in a way that ends the program at once
// still leaves the game's session files written (the settings, the
// frame's read marks, the scripts' files), by whichever thread saw it.
namespace orrivel {

class GameApplication;

class LostDisplayWrites {
 public:
  explicit LostDisplayWrites(GameApplication& app);
  ~LostDisplayWrites();
  LostDisplayWrites(const LostDisplayWrites&) = delete;
  LostDisplayWrites& operator=(const LostDisplayWrites&) = delete;
};

}  // namespace orrivel
