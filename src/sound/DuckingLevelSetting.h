#pragma once
// Where the player's ducking level lives among the application settings.
#include <cstddef>

namespace orrivel {

// The application settings byte that holds how much of the music stays
// under a voice, in percent (65 as shipped; 50 stands for halving, see
// SoundManager::DuckingFactorFromSetting). The frame's switch for ducking
// under its voices (byte 109) is a flag, not a level.
inline constexpr size_t kDuckingLevelSettingByte = 113;

}  // namespace orrivel
