#pragma once
// Every kind of object a script can make, made and deleted through the
// game's own natives in a running game (pictures, surface images, text
// pictures, sprites, fonts, scene objects, controls, sounds, files), and
// what the engine holds of them: the objects in its lists and tables, and
// the mixer's entries. Shared by the memory tests and the memory benchmark.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/HandleSpace.h"
#include "game/GameApplication.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "natives/ProcessObjects.h"
#include "platform/audio/AudioDevice.h"
#include "script/NativeArgs.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel::testing {

// The sound file the sound kinds load, written into the game's folder.
inline constexpr const char* kCycleSoundName = "CYCLE.OGG";
// The text picture's texture format: 32 bits with alpha.
inline constexpr uint32_t kTextPictureFormat = 256;

// What the engine holds on the scripts' behalf.
struct EngineHeld {
  size_t images = 0;
  size_t sceneObjects = 0;
  size_t fonts = 0;
  size_t sprites = 0;
  size_t controls = 0;
  size_t looseSounds = 0;
  size_t handles = 0;
  size_t mixerEntries = 0;
  friend bool operator==(const EngineHeld&, const EngineHeld&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const EngineHeld& h) {
  return out << "images " << h.images << ", scene objects " << h.sceneObjects << ", fonts " << h.fonts << ", sprites "
             << h.sprites << ", controls " << h.controls << ", loose sounds " << h.looseSounds << ", handles "
             << h.handles << ", mixer entries " << h.mixerEntries;
}

inline EngineHeld EngineHeldNow(GameApplication& app, ProcessObjects& objects) {
  EngineHeld held;
  if (DrawObjectManager* lists = ScriptDisplayObjects()) {
    held.images = lists->ImageCount();
    held.sceneObjects = lists->SceneObjectCount();
    held.fonts = lists->FontCount();
    held.sprites = lists->SpriteCount();
  }
  held.controls = objects.Controls().Count();
  held.looseSounds = app.sound.SoundCount();
  held.handles = HandleSpace::Process().Count();
  if (platform::AudioDevice* device = app.sound.Device()) held.mixerEntries = device->Mixer().ListedCount();
  return held;
}

// One kind: a creation and the deletion of what it made.
struct ObjectCycle {
  const char* name;
  std::function<void()> cycle;
};

class ScriptObjectCycles {
 public:
  // Makes what the kinds lend (a font, a picture, a canvas for the
  // controls, the texts) in the host's arena.
  explicit ScriptObjectCycles(GameScriptHost& host) : host_(host) {
    variable_ = Space().Allocate(4);
    const uint32_t empty = Text(""), label = Text("Abc"), sound = Text(kCycleSoundName);
    font_ = Call(165, {empty, 16});
    picture_ = Call(228, {32, 32, 32, 0});
    surfaceImage_ = Call(219, {32, 32});
    Call(699, {Call(236, {96, 48, 32, 1})});
    const uint32_t none = uint32_t(-1);
    kinds_ = {
        {"surface", [=, this] { Delete(240, Call(228, {64, 64, 32, 0})); }},
        {"indexed surface", [=, this] { Delete(240, Call(228, {64, 64, 8, 0})); }},
        {"surface like another", [=, this] { Delete(240, Call(234, {picture_, 0})); }},
        {"surface from text", [=, this] { Delete(240, Call(233, {label, font_, 0xFFFFFF})); }},
        {"text picture", [=, this] { Delete(240, Call(226, {font_, label, kTextPictureFormat})); }},
        {"surface image", [=, this] { Delete(240, Call(219, {64, 64})); }},
        {"canvas image", [=, this] { Delete(240, Call(236, {64, 64, 32, 1})); }},
        {"decoded canvas object", [=, this] { Delete(240, Call(223, {64, 64, 32, 0})); }},
        {"image sprite", [=, this] { Delete(405, Call(399, {picture_, 65535})); }},
        {"colour box sprite", [=, this] { Delete(405, Call(401, {16, 16, 0xFF00FF00u, 0, 0})); }},
        {"font", [=, this] { Delete(166, Call(165, {empty, 16})); }},
        {"scene colour box", [=, this] { Delete(267, Call(260, {16, 16, 0xFF00FF00u, 0, 0})); }},
        {"colour box control", [=, this] { Delete(712, Call(687, {0, 0, 20, 10, 0xFF0000, 0xFF00, 0xFF, 0})); }},
        {"text button", [=, this] { Delete(712, Call(682, {0, 0, 48, 16, 0, label, font_, 0})); }},
        {"surface button", [=, this] { Delete(712, Call(684, {0, 0, picture_, 65535})); }},
        {"surface check button", [=, this] { Delete(712, Call(686, {0, 0, picture_, 0, 65535})); }},
        {"scroll bar", [=, this] { Delete(712, Call(690, {0, 0, 1, 65535})); }},
        {"hot spot", [=, this] { Delete(712, Call(696, {0, 0, 8, 8, none})); }},
        {"window", [=, this] { Delete(712, Call(693, {0, 0, 64, 32, 0, 0, 0, font_, 0, 0})); }},
        {"text list", [=, this] { Delete(712, Call(695, {0, 0, 60, 16, 2, font_, 0})); }},
        {"text entry", [=, this] { Delete(712, Call(688, {0, 0, font_, 8, 65535})); }},
        {"message window", [=, this] { Delete(712, Call(694, {0, 0, 64, 32, 0, 0, 0, font_, 0, 0})); }},
        {"buffer sound", [=, this] { Delete(604, Call(600, {sound, 0})); }},
        {"stream sound", [=, this] { Delete(604, Call(602, {sound})); }},
        {"file", [=, this] { Delete(122, Call(121, {})); }},
    };
  }

  const std::vector<ObjectCycle>& Kinds() const { return kinds_; }
  // Creations that made nothing and deletions that were refused so far.
  int Failures() const { return failures_; }
  // A font, a memory picture and a surface image of the scripts' own.
  uint32_t Font() const { return font_; }
  uint32_t Picture() const { return picture_; }
  uint32_t SurfaceImage() const { return surfaceImage_; }

  // A NUL-ended text in the host's arena; its address.
  uint32_t Text(const char* text) {
    const uint32_t address = Space().Allocate(std::strlen(text) + 1);
    Space().WriteBytes(address, text, std::strlen(text) + 1);
    return address;
  }
  // The deletion natives take the script variable that holds the handle;
  // a handle that is none, or a refused deletion, counts as a failure.
  void Delete(uint32_t gameNumber, uint32_t handle) {
    if (handle == 0 || handle == uint32_t(-1)) ++failures_;
    Space().Write32(variable_, handle);
    if (Call(gameNumber, {variable_}) != 0) ++failures_;
  }

  uint32_t Call(uint32_t gameNumber, const std::vector<uint32_t>& cells) {
    const uint32_t block = Space().Allocate(cells.empty() ? 4 : cells.size() * 4);
    for (size_t i = 0; i < cells.size(); ++i) Space().Write32(block + uint32_t(i) * 4, cells[i]);
    NativeArgs args(Space(), nullptr, block);
    const uint32_t result = host_.Natives()[gameNumber + 3](args);
    Space().Free(block);
    return result;
  }

 private:
  ScriptAddressSpace& Space() { return host_.Space(); }

  GameScriptHost& host_;
  uint32_t variable_ = 0;
  uint32_t font_ = 0;
  uint32_t picture_ = 0;
  uint32_t surfaceImage_ = 0;
  int failures_ = 0;
  std::vector<ObjectCycle> kinds_;
};

}  // namespace orrivel::testing
