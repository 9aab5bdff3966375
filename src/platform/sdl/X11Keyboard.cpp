/*
 * Reads which keys the X server has down through a short-lived connection of its own: the server's
 * key bitmap is fetched once, and each key table row is turned into a symbol, then into the
 * server's keycode, whose bit sets that row's byte. Symbols come first from a fixed list keyed by
 * engine code, then from ranges of the row's virtual key. The X functions are resolved once and
 * shared by every call.
 */
#include "platform/sdl/X11Keyboard.h"

#include "platform/KeyTable.h"
#include "platform/sdl/X11Library.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orrivel::platform::sdl {
namespace {

struct KeyboardFunctions {
  decltype(&::XOpenDisplay) open = nullptr;
  decltype(&::XQueryKeymap) queryKeymap = nullptr;
  decltype(&::XKeysymToKeycode) keycodeOf = nullptr;
  decltype(&::XCloseDisplay) close = nullptr;
};

bool FindKeyboardFunctions(KeyboardFunctions& x) {
  return FindX11Function("XOpenDisplay", x.open) && FindX11Function("XQueryKeymap", x.queryKeymap) &&
         FindX11Function("XKeysymToKeycode", x.keycodeOf) && FindX11Function("XCloseDisplay", x.close);
}

struct KeySymbol {
  uint8_t code;  // the engine's key code
  KeySym symbol;
};

// The keys whose symbol does not follow from their window-message key.
constexpr KeySymbol kSymbols[] = {
    {123, XK_Muhenkan},   {121, XK_Henkan},      {219, XK_Super_L},      {220, XK_Super_R},
    {221, XK_Menu},       {200, XK_Up},          {208, XK_Down},         {203, XK_Left},
    {205, XK_Right},      {156, XK_KP_Enter},    {78, XK_KP_Add},        {74, XK_KP_Subtract},
    {55, XK_KP_Multiply}, {181, XK_KP_Divide},   {83, XK_KP_Decimal},    {69, XK_Num_Lock},
    {183, XK_Print},      {70, XK_Scroll_Lock},  {197, XK_Pause},        {210, XK_Insert},
    {211, XK_Delete},     {199, XK_Home},        {207, XK_End},          {201, XK_Prior},
    {209, XK_Next},       {1, XK_Escape},        {12, XK_minus},         {26, XK_bracketleft},
    {39, XK_semicolon},   {27, XK_bracketright}, {51, XK_comma},         {52, XK_period},
    {53, XK_slash},       {43, XK_backslash},    {14, XK_BackSpace},     {28, XK_Return},
    {54, XK_Shift_R},     {42, XK_Shift_L},      {157, XK_Control_R},    {29, XK_Control_L},
    {184, XK_Alt_R},      {56, XK_Alt_L},        {15, XK_Tab},           {57, XK_space},
    {148, XK_Zenkaku_Hankaku}, {58, XK_Caps_Lock},
};

// The symbol of a key of the key table; NoSymbol for none.
KeySym SymbolOf(const KeyTableRow& row) {
  // The fixed list wins over the virtual key ranges below, so a row listed there never falls
  // through to them.
  for (const KeySymbol& key : kSymbols) {
    if (key.code == row.code) return key.symbol;
  }
  const uint8_t vk = row.virtualKey;
  // Letters map to the lowercase symbols: 'C' (0x43) gives XK_a + 2, which is XK_c.
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x7B) return XK_F1 + (vk - 0x70);  // F1-F12
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);  // Numpad0-9
  return NoSymbol;
}

}  // namespace

bool ReadX11Keyboard(std::array<uint8_t, 256>& state) {
  const KeyboardFunctions* x = ResolveX11FunctionsOnce(&FindKeyboardFunctions);
  if (x == nullptr) return false;
  // A connection of its own, as SDL's shows only behind a window and this
  // is read before there is one; asked once, at the start.
  Display* display = x->open(nullptr);
  if (display == nullptr) return false;
  // 32 bytes hold 256 bits, one per keycode from 0 to 255.
  char keymap[32] = {};
  x->queryKeymap(display, keymap);
  // Cleared only once the connection is open, so a false return leaves the caller's array as it
  // was.
  state.fill(0);
  for (const KeyTableRow& row : KeyTable()) {
    const KeySym symbol = SymbolOf(row);
    if (symbol == NoSymbol) continue;
    // A keycode of 0 means no key on this server carries the symbol, and the row stays 0.
    const KeyCode keycode = x->keycodeOf(display, symbol);
    // Keycode 38, for example, is byte 4 (38 / 8), bit 6 (38 % 8).
    if (keycode != 0 && (keymap[keycode / 8] >> (keycode % 8)) & 1) state[row.code] = 0x80;
  }
  x->close(display);
  return true;
}

}  // namespace orrivel::platform::sdl
