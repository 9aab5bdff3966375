#pragma once
// Where the player's lip-sync switch lives among the application settings.
#include <cstddef>

namespace orrivel {

// The application settings byte that says whether a voice whose speaker
// the scene shows moves that speaker's mouth: while it is set the voice
// keeps its amplitude envelope, which the mouth's frames follow. It stands
// among the voice options the player sets (stop at the page's end 108,
// ducking 109, panning by the speaker 110, voice-paced pages 112, the
// ducking level 113); 0 as shipped.
inline constexpr size_t kLipSyncSettingByte = 111;

}  // namespace orrivel
