#pragma once
// Whether the program holds anything a session manager's save would have
// it write. Until the game has started there is nothing the player could
// lose (what the start reads is on disk as it was read), and a save asked
// meanwhile is answered at once, however long the start takes.
namespace orrivel::platform {

void SetSessionHasFilesToWrite(bool has);
bool SessionHasFilesToWrite();

}  // namespace orrivel::platform
