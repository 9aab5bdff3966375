/*
 * Translates between SDL scancodes and the engine's key codes through one table, searched in
 * either direction. It also gives the virtual key of a key event and the SDL modifier bit of a
 * modifier key. Letters and digits take their virtual key from the layout-dependent keycode. Every
 * other key goes from scancode to key code, then to its row in the engine's key table.
 */
#include "platform/sdl/SdlKeyMap.h"

#include "platform/sdl/SdlApi.h"

#include "platform/KeyTable.h"

namespace orrivel::platform {
namespace {

// One pairing of an SDL scancode with the engine's key code; no row uses 0, which stands for no
// key.
struct ScancodeRow {
  SDL_Scancode scancode;
  uint8_t code;
};

// One row for each key of the engine's key table.
constexpr ScancodeRow kScancodes[] = {
    {SDL_SCANCODE_INTERNATIONAL5, 123}, {SDL_SCANCODE_INTERNATIONAL4, 121},
    {SDL_SCANCODE_LGUI, 219},           {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_DOWN, 208},           {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},          {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_1, 79},            {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},            {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},            {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_7, 71},            {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},            {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_KP_PLUS, 78},         {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_MULTIPLY, 55},     {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_KP_PERIOD, 83},       {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_PRINTSCREEN, 183},    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_PAUSE, 197},          {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},         {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_END, 207},            {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_PAGEDOWN, 209},       {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_F1, 59},              {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},              {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},              {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},              {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},              {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_F11, 87},             {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_1, 2},                {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},                {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},                {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},                {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},               {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},           {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},               {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},               {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},               {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},               {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},               {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_A, 30},               {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},               {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},               {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},               {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},               {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_RIGHTBRACKET, 27},    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},               {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},               {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},               {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},           {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},           {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_BACKSPACE, 14},       {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_RSHIFT, 54},          {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_RCTRL, 157},          {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_RALT, 184},           {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_TAB, 15},             {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_LANG5, 148},          {SDL_SCANCODE_CAPSLOCK, 58},
};

}  // namespace

// A linear search that takes the first matching row. A scancode absent from the table gives 0,
// which ReadKeyboard skips.
uint8_t KeyCodeFromSdlScancode(int32_t scancode) {
  for (const ScancodeRow& row : kScancodes) {
    if (row.scancode == scancode) return row.code;
  }
  return 0;
}

int32_t SdlScancodeFromKeyCode(uint8_t code) {
  // Code 0 is the "no key" answer of KeyCodeFromSdlScancode, so it maps straight back to SDL's
  // unknown scancode.
  if (code == 0) return SDL_SCANCODE_UNKNOWN;
  for (const ScancodeRow& row : kScancodes) {
    if (row.code == code) return row.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// SDLK_c gives 'A' + 2, which is 'C', wherever that key sits on the keyboard. SDLK_5 gives '5'.
uint32_t VirtualKeyFromSdlKey(int32_t scancode, int32_t keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return uint32_t('A' + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return uint32_t('0' + (keycode - SDLK_0));
  // Any other key is looked up by position. A scancode with no key code, or a key code with no
  // row, gives 0.
  const KeyTableRow* row = FindKeyRow(KeyCodeFromSdlScancode(scancode));
  return row ? row->virtualKey : 0;
}

// Only the shift, control and alt keys carry a bit; other keys in the table, such as the GUI keys,
// give 0.
uint16_t SdlModifierOfScancode(int32_t scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    default: return 0;
  }
}

}  // namespace orrivel::platform
