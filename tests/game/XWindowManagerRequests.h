#pragma once
// Asks a virtual X display's window manager, as a task bar or pager does,
// to change a window's state, and reads the states and actions the manager
// keeps for a window (the desktop conventions' properties).
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace orrivel::test {

// Asks the manager to add (or remove) states of the window (`id` as
// xdotool gives it), e.g. {"_NET_WM_STATE_MAXIMIZED_VERT",
// "_NET_WM_STATE_MAXIMIZED_HORZ"}, as the player's task bar would; false
// when the display cannot be reached or the X library is not built in.
bool AskWindowStates(const std::string& display, const std::string& id, bool add,
                     const std::vector<std::string>& states);

// Asks the manager to move the window's client area to (x, y) and give it
// width x height in one step, as a drag of its top-left corner does: the
// manager moves and stretches it together. False when the display cannot
// be reached or the X library is not built in.
bool AskWindowMoveResize(const std::string& display, const std::string& id, int x, int y, int width, int height);

// Asks the manager to close the window, as a task bar's close does: the
// manager hands the window the close (WM_DELETE_WINDOW). False when the
// display cannot be reached or the X library is not built in.
bool AskWindowClose(const std::string& display, const std::string& id);

// Pings the window as a window manager does (_NET_WM_PING) and waits, up
// to `limit` milliseconds, for its answer: the owner answers once it has
// read every event the server sent it before. False when no answer came,
// the display cannot be reached or the X library is not built in.
bool PingAnswered(const std::string& display, const std::string& id, int limit);

// Whether a window owns the desktop's clipboard (CLIPBOARD) now; false
// when the display cannot be reached or the X library is not built in.
bool ClipboardOwned(const std::string& display);

// Asks the clipboard's owner for its text into a window of this client's
// destroyed in the same breath, as a program that pasted and ended at once:
// the owner's answer finds the window gone. False when the display cannot
// be reached or the X library is not built in.
bool AskClipboardIntoAWindowThatGoes(const std::string& display);

// The names an atom-list property of the window holds (_NET_WM_STATE,
// _NET_WM_ALLOWED_ACTIONS); empty when it has none; nothing when the
// display or the window cannot be reached.
std::optional<std::vector<std::string>> AtomsOf(const std::string& display, const std::string& id,
                                                const std::string& property);

// The window that has the input focus now (as xdotool names windows);
// empty when none does or the display cannot be reached.
std::string FocusedWindow(const std::string& display);

// A connection to the display that holds the root's substructure redirect,
// as a window manager's does (only one client may), and hears the root's
// `events` besides; the caller closes it. Null when the display cannot be
// reached, another manager holds the screen, or the X library is not built
// in.
_XDisplay* OpenAsWindowManager(const std::string& display, long events);

}  // namespace orrivel::test
