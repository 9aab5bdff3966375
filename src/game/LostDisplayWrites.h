#pragma once
// While it lives, a display lost in a way that ends the program at once
// still leaves the game's session files written (the settings, the
// frame's read marks, the scripts' files), written by the thread that owns
// them whichever thread saw the loss.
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
