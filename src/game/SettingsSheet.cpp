/*
 * Keeps the game's settings block and the settings sheet that edits it. Each edited byte or 32-bit
 * value has a row in kRows giving its offset, page, default and largest value. The sheet edits a
 * working copy one page at a time. On Ok it copies back only the pages the player opened, then
 * applies them through its services: key bindings, joystick and mouse bindings, drawing options,
 * topmost and hints. The free functions turn the stored bytes into action-map bindings and sound
 * levels, and the game can call them on its own.
 */
#include "game/SettingsSheet.h"

#include <algorithm>
#include <cstdio>

#include "base/ActionMap.h"
#include "base/InputManager.h"
#include "platform/TextCodec.h"
#include "sound/SoundManager.h"

namespace orrivel {

namespace {

// Device numbers passed to the action map; all joystick bindings go to the first joystick.
constexpr int32_t kKeyboard = 0;
constexpr int32_t kMouse = 1;
constexpr int32_t kFirstJoystick = 2;
// Actions 4 to 19 have one key byte each from offset 114 (114 to 129) and one button byte each
// from offset 133 (133 to 148); for example, action 10 uses key byte 120 and button byte 139.
constexpr uint32_t kFirstBoundAction = 4;
constexpr uint32_t kLastBoundAction = 19;
constexpr size_t kFirstKeyByte = 114;
constexpr size_t kJoystickSwitch = 132;
constexpr size_t kFirstButtonByte = 133;
// Bytes 149 and 152 index kMouseFunctionActions; byte 150 set to 1 gives the wheel-up direction
// the rewind action; a non-zero byte 153 binds next page to the wheel-down direction.
constexpr size_t kRightButtonChoice = 149;
constexpr size_t kWheelUpChoice = 150;
constexpr size_t kWheelButtonChoice = 152;
constexpr size_t kWheelDownNextPage = 153;
constexpr uint8_t kTextHistoryAction = 14;
constexpr uint8_t kRewindTextAction = 18;
constexpr uint8_t kNextPageAction = 19;
// PollKeyboard scans key codes 1 to 211, and PressKey accepts only codes in that range.
constexpr uint8_t kLastCapturedKey = 211;
constexpr uint8_t kFirstButtonCode = JoystickDevice::kFirstButtonCode;

// Byte 168 (32-bit) holds the movie volume, byte 16 switches hints on, and byte 20 (32-bit) holds
// the hint delay.
constexpr size_t kMovieVolume = 168;
constexpr size_t kHintsShown = 16;
constexpr size_t kHintDelay = 20;
constexpr uint32_t kHintDelayStep = 10;

// Keyboard bindings that the defaults give actions 4 and 5 before the
// player's own key (Enter and keypad Enter; Esc).
uint32_t FixedKeyboardBindings(uint32_t action) { return action == 4 ? 2 : action == 5 ? 1 : 0; }

// The player's binding of the action on the device (the one after the
// fixed ones): removed for code 0, changed to another code, or added.
void ApplyConfigurableBinding(ActionMap& map, uint32_t action, int32_t device, uint32_t fixed, uint8_t wanted) {
  // GetBinding returns 0 when the action has a binding on the device past its `fixed` ones, and
  // writes that binding's code to current.
  uint8_t current = 0;
  int32_t deviceOut = -1;
  if (map.GetBinding(action, device, fixed, &current, &deviceOut) == 0) {
    if (wanted == 0) map.RemoveBinding(action, device, current);
    else if (wanted != current) map.ChangeBinding(action, device, wanted, current);
  } else if (wanted != 0) {
    map.SetBinding(action, device, wanted);
  }
}

// A choice past the table's end gives no action.
uint8_t MouseFunction(uint8_t choice) {
  return choice < kMouseFunctionActions.size() ? kMouseFunctionActions[choice] : MouseBindingRecord::kNone;
}

// The key names of the key fields, DirectInput's own style. Codes without a
// name are reserved: the keys the game keeps for itself (Esc, Enter, the
// arrows, the modifiers and the lock keys) and codes no key has.
struct NamedKey {
  uint8_t code;
  const char* name;
};
constexpr NamedKey kKeyNames[] = {
    {2, "1"},          {3, "2"},           {4, "3"},          {5, "4"},         {6, "5"},
    {7, "6"},          {8, "7"},           {9, "8"},          {10, "9"},        {11, "0"},
    {12, "Minus"},     {13, "Equals"},     {14, "BackSpace"}, {15, "Tab"},      {16, "Q"},
    {17, "W"},         {18, "E"},          {19, "R"},         {20, "T"},        {21, "Y"},
    {22, "U"},         {23, "I"},          {24, "O"},         {25, "P"},        {26, "LBracket"},
    {27, "RBracket"},  {30, "A"},          {31, "S"},         {32, "D"},        {33, "F"},
    {34, "G"},         {35, "H"},          {36, "J"},         {37, "K"},        {38, "L"},
    {39, "Semicolon"}, {40, "Apostrophe"}, {41, "Grave"},     {43, "BackSlash"}, {44, "Z"},
    {45, "X"},         {46, "C"},          {47, "V"},         {48, "B"},        {49, "N"},
    {50, "M"},         {51, "Comma"},      {52, "Period"},    {53, "Slash"},    {55, "Multiply"},
    {57, "Space"},     {59, "F1"},         {60, "F2"},        {61, "F3"},       {62, "F4"},
    {63, "F5"},        {64, "F6"},         {65, "F7"},        {66, "F8"},       {67, "F9"},
    {68, "F10"},       {71, "NumPad7"},    {72, "NumPad8"},   {73, "NumPad9"},  {74, "Subtract"},
    {75, "NumPad4"},   {76, "NumPad5"},    {77, "NumPad6"},   {78, "Add"},      {79, "NumPad1"},
    {80, "NumPad2"},   {81, "NumPad3"},    {82, "NumPad0"},   {83, "Decimal"},  {87, "F11"},
    {88, "F12"},       {181, "Divide"},    {199, "Home"},     {201, "PageUp"},  {207, "End"},
    {209, "PageDown"}, {210, "Insert"},    {211, "Delete"},
};

using Page = SettingsSheet::Page;
// Defaults writes rows with this page, but Settings() leaves them out, so the sheet never shows,
// resets or copies them back.
constexpr Page kNoPage = Page(4);

// SetValue clamps every edit to maxValue.
struct SettingRow {
  SettingsSheet::Setting setting;
  uint32_t maxValue;
};

// Every byte the sheet edits with its page, default and largest value.
// Keys of actions 18 and 19 have no field but belong to the defaults.
constexpr SettingRow kRows[] = {
    {{114, Page::kKeyboardPage, 44, false}, 255},   {{115, Page::kKeyboardPage, 45, false}, 255},
    {{116, Page::kKeyboardPage, 30, false}, 255},   {{117, Page::kKeyboardPage, 65, false}, 255},
    {{118, Page::kKeyboardPage, 66, false}, 255},   {{119, Page::kKeyboardPage, 67, false}, 255},
    {{120, Page::kKeyboardPage, 68, false}, 255},   {{121, Page::kKeyboardPage, 57, false}, 255},
    {{122, Page::kKeyboardPage, 50, false}, 255},   {{123, Page::kKeyboardPage, 46, false}, 255},
    {{124, Page::kKeyboardPage, 210, false}, 255},  {{125, Page::kKeyboardPage, 31, false}, 255},
    {{126, Page::kKeyboardPage, 14, false}, 255},   {{127, Page::kKeyboardPage, 20, false}, 255},
    {{128, kNoPage, 201, false}, 255},              {{129, kNoPage, 209, false}, 255},
    {{130, Page::kKeyboardPage, 1, false}, 1},      {{131, Page::kKeyboardPage, 0, false}, 1},
    {{132, Page::kInputPage, 0, false}, 1},         {{133, Page::kInputPage, 0, false}, 255},
    {{134, Page::kInputPage, 0, false}, 255},       {{135, Page::kInputPage, 0, false}, 255},
    {{136, Page::kInputPage, 0, false}, 255},       {{137, Page::kInputPage, 0, false}, 255},
    {{138, Page::kInputPage, 0, false}, 255},       {{139, Page::kInputPage, 0, false}, 255},
    {{140, Page::kInputPage, 0, false}, 255},       {{141, Page::kInputPage, 0, false}, 255},
    {{142, Page::kInputPage, 0, false}, 255},       {{143, Page::kInputPage, 0, false}, 255},
    {{144, Page::kInputPage, 0, false}, 255},       {{145, Page::kInputPage, 0, false}, 255},
    {{146, Page::kInputPage, 0, false}, 255},       {{147, Page::kInputPage, 0, false}, 255},
    {{148, Page::kInputPage, 0, false}, 255},       {{149, Page::kInputPage, 1, false}, 6},
    {{150, Page::kInputPage, 0, false}, 1},         {{151, Page::kInputPage, 0, false}, 1},
    {{152, Page::kInputPage, 0, false}, 6},         {{153, Page::kInputPage, 1, false}, 1},
    {{180, Page::kOtherPage, 0, false}, 1},         {{190, Page::kOtherPage, 1, false}, 1},
    {{10, Page::kOtherPage, 0, false}, 1},          {{0, Page::kOtherPage, 1, false}, 1},
    {{166, Page::kOtherPage, 1, false}, 1},         {{167, Page::kOtherPage, 1, false}, 1},
    {{168, Page::kOtherPage, 256, true}, 256},      {{16, Page::kOtherPage, 1, false}, 1},
    {{20, Page::kOtherPage, 750, true}, 3000},      {{29, Page::kOtherPage, 150, false}, 255},
    {{30, Page::kOtherPage, 1, false}, 1},          {{154, Page::kWindowPage, 0, false}, 1},
    {{155, Page::kWindowPage, 1, false}, 1},        {{156, Page::kWindowPage, 2, false}, 2},
    {{157, Page::kWindowPage, 0, false}, 255},      {{158, Page::kWindowPage, 0, false}, 1},
    {{159, Page::kWindowPage, 1, false}, 1},        {{160, Page::kWindowPage, 2, false}, 3},
    {{161, Page::kWindowPage, 0, false}, 1},        {{162, Page::kWindowPage, 1, false}, 1},
    {{163, Page::kWindowPage, 1, false}, 1},        {{164, Page::kWindowPage, 0, false}, 1},
};

// Searches the table in order and returns the first row whose offset matches; returns nullptr for
// offsets outside the table.
const SettingRow* FindRow(uint8_t offset) {
  for (const SettingRow& row : kRows) {
    if (row.setting.offset == offset) return &row;
  }
  return nullptr;
}

// A 32-bit row reads four bytes from its offset through BlockU32; any other row reads one byte.
uint32_t ReadSetting(std::span<const uint8_t> block, const SettingsSheet::Setting& setting) {
  return setting.u32 ? BlockU32(block, setting.offset) : block[setting.offset];
}

// A byte row keeps only the low 8 bits, so callers clamp first, as SetValue does.
void WriteSetting(std::span<uint8_t> block, const SettingsSheet::Setting& setting, uint32_t value) {
  if (setting.u32) SetBlockU32(block, setting.offset, value);
  else block[setting.offset] = uint8_t(value);
}

}  // namespace

// --- bindings ----------------------------------------------------------------------

void ApplyKeyboardBindings(std::span<const uint8_t, AppSettings::kAppConfigSize> block, ActionMap& map) {
  // For each action, reads its key byte and keeps the fixed bindings before it: action 4 passes
  // fixed 2, action 5 passes 1, and the rest pass 0.
  for (uint32_t action = kFirstBoundAction; action <= kLastBoundAction; ++action) {
    const uint8_t key = block[kFirstKeyByte + action - kFirstBoundAction];
    ApplyConfigurableBinding(map, action, kKeyboard, FixedKeyboardBindings(action), key);
  }
}

void ApplyJoystickMouseBindings(std::span<const uint8_t, AppSettings::kAppConfigSize> block, InputManager& input,
                                ActionMap& map, MouseBindingRecord& mouse) {
  // The switch byte only enables joysticks; the button bindings below are applied either way.
  input.SetJoysticksEnabled(block[kJoystickSwitch] != 0);
  for (uint32_t action = kFirstBoundAction; action <= kLastBoundAction; ++action) {
    const uint8_t button = block[kFirstButtonByte + action - kFirstBoundAction];
    ApplyConfigurableBinding(map, action, kFirstJoystick, 0, button);
  }
  // The wanted actions for mouse codes 1 to 4, built from the right button, the wheel button, the
  // wheel-up direction and the wheel-down direction.
  const std::array<uint8_t, 4> wanted{
      MouseFunction(block[kRightButtonChoice]),
      MouseFunction(block[kWheelButtonChoice]),
      block[kWheelUpChoice] == 1 ? kRewindTextAction : kTextHistoryAction,
      block[kWheelDownNextPage] != 0 ? kNextPageAction : MouseBindingRecord::kNone,
  };
  for (size_t i = 0; i < wanted.size(); ++i) {
    const uint8_t code = uint8_t(i + 1);
    uint8_t& recorded = mouse.actions[i];
    // mouse.actions records what each code is bound to, so an unchanged choice leaves the map
    // alone. A changed one removes the old binding before setting the new, and a choice of kNone
    // only removes.
    if (wanted[i] == recorded) continue;
    if (recorded != MouseBindingRecord::kNone) map.RemoveBinding(recorded, kMouse, code);
    if (wanted[i] != MouseBindingRecord::kNone) map.SetBinding(wanted[i], kMouse, code);
    recorded = wanted[i];
  }
}

bool ApplySoundSettings(std::span<const uint8_t, AppSettings::kAppConfigSize> block, SoundManager* sounds) {
  // Without a sound manager nothing is applied and the result is false.
  if (sounds == nullptr) return false;
  sounds->SetEnableMask(block[82] != 0, false);
  sounds->SetMasterLevel(int32_t(BlockU32(block, 88)), false);
  sounds->SetMusicVolume(-1, int32_t(BlockU32(block, 92)), false);
  sounds->SetMusicEnabled(block[83], false);
  sounds->SetKindEnabled(block[84], 1, false, false);
  // The default levels of new channel sounds and the switch of kind 2;
  // kind 4 (voices) starts at full level, under the voice level.
  sounds->defaultLevel = int32_t(BlockU32(block, 96));
  sounds->kind2On = block[85] != 0 ? 1 : 0;
  sounds->defaultLevelKind2 = int32_t(BlockU32(block, 100));
  sounds->defaultLevelKind4 = SoundManager::kFullLevel;
  sounds->SetVoiceLevel(int32_t(BlockU32(block, 104)));
  sounds->kind4On = block[86] != 0 ? 1 : 0;
  return true;
}

// Searches in order; a reserved code returns an empty name, which PressKey takes as a refusal.
std::string KeyName(uint8_t code) {
  for (const NamedKey& key : kKeyNames) {
    if (key.code == code) return key.name;
  }
  return {};
}

std::string JoystickButtonName(uint8_t code) {
  // Code 0 is an empty field; any other code shows the fixed prefix followed by code minus 3, so
  // code 4 reads as 1.
  if (code == 0) return {};
  char number[16];
  std::snprintf(number, sizeof number, "%d", int(code) - 3);
  return platform::Utf8ToCp932Lossy("ボタン") + number;
}

// --- the sheet -----------------------------------------------------------------------

std::span<const SettingsSheet::Setting> SettingsSheet::Settings() {
  // Built once on first use, in kRows order, without the rows of kNoPage.
  static const std::vector<Setting> settings = [] {
    std::vector<Setting> out;
    for (const SettingRow& row : kRows) {
      if (row.setting.page != kNoPage) out.push_back(row.setting);
    }
    return out;
  }();
  return settings;
}

AppSettings::AppConfigBlock SettingsSheet::Defaults(const AppSettings::AppConfigBlock& block, bool capabilityFlag) {
  // Starts from the given block, so bytes outside the table keep their values; 32-bit rows write
  // all four of their bytes.
  AppSettings::AppConfigBlock out = block;
  for (const SettingRow& row : kRows) WriteSetting(out, row.setting, row.setting.defaultValue);
  // Where the screen device offers the better way, the automatic choice.
  if (capabilityFlag) {
    out[156] = 1;
    out[160] = 1;
  }
  return out;
}

SettingsSheet::SettingsSheet(AppSettings::AppConfigBlock& block, Memory& memory, Services services)
    : block_(block), memory_(memory), services_(std::move(services)) {}

void SettingsSheet::Open() {
  // The working copy starts from the stored block. The visited marks are cleared so that Ok stores
  // only pages shown from now on, and the sheet opens on the page remembered in memory_.
  working_ = block_;
  visited_ = {};
  focus_ = -1;
  volumeMoved_ = false;
  hintsChanged_ = false;
  ShowPage(memory_.lastPage);
}

void SettingsSheet::ShowPage(Page page) {
  // A page past the window page is ignored, and the current page stays.
  if (page > kWindowPage) return;
  page_ = page;
  visited_[page] = true;
  memory_.lastPage = page;
  focus_ = -1;
}

uint32_t SettingsSheet::Value(uint8_t offset) const {
  const SettingRow* row = FindRow(offset);
  // An offset without a row reads as the raw byte of the working copy.
  return row != nullptr ? ReadSetting(working_, row->setting) : working_[offset];
}

bool SettingsSheet::SetValue(uint8_t offset, uint32_t value) {
  const SettingRow* row = FindRow(offset);
  // Only settings on the page shown can change; other pages and unknown offsets return false.
  if (row == nullptr || row->setting.page != page_) return false;
  value = std::min(value, row->maxValue);
  // The hint slider moves in tens of milliseconds.
  if (offset == kHintDelay) value -= value % kHintDelayStep;
  WriteSetting(working_, row->setting, value);
  if (offset == kMovieVolume) {
    volumeMoved_ = true;
    // The new volume is heard at once as a preview, and Cancel puts the stored volume back.
    if (services_.setMovieVolume) services_.setMovieVolume(int32_t(value));
  }
  return true;
}

std::string SettingsSheet::FieldText(int32_t field) const {
  if (field < 0 || field >= kFieldCount) return {};
  // The field index picks a button byte on the input page and a key byte on any other page;
  // indexes out of range give empty text.
  if (page_ == kInputPage) return JoystickButtonName(working_[kFirstButtonByte + size_t(field)]);
  return KeyName(working_[kFirstKeyByte + size_t(field)]);
}

bool SettingsSheet::ControlEnabled(uint8_t offset, bool joystickPresent) const {
  const bool movies = services_.moviesAvailable;
  // Movie controls need movies to be available, and the two under 166 also need 166 on. The hint
  // delay follows the hints switch, and the button fields need a joystick and the joystick switch.
  switch (offset) {
    case 166:
      return movies;
    case 167:
    case kMovieVolume:
      return movies && working_[166] != 0;
    case kHintDelay:
      return working_[kHintsShown] != 0;
    case kJoystickSwitch:
      return joystickPresent;
    default:
      if (offset >= kFirstButtonByte && offset < kFirstButtonByte + kFieldCount) {
        return joystickPresent && working_[kJoystickSwitch] != 0;
      }
      return true;
  }
}

// After the last field focus becomes -1, so further codes are refused until a field gets focus
// again.
void SettingsSheet::FocusNext() { focus_ = focus_ + 1 < kFieldCount ? focus_ + 1 : -1; }

// The focused field of the fields starting at firstOffset takes the code;
// a field that held it already goes empty.
bool SettingsSheet::TakeCode(uint8_t firstOffset, uint8_t code) {
  // If field 2 holds code 30 and field 0 has focus, pressing 30 empties field 2, gives field 0 the
  // code 30 and moves focus to field 1.
  if (focus_ < 0 || focus_ >= kFieldCount) return false;
  uint8_t& own = working_[firstOffset + size_t(focus_)];
  // Pressing the code the field already holds returns false, and focus does not move.
  if (own == code) return false;
  for (int32_t field = 0; field < kFieldCount; ++field) {
    uint8_t& other = working_[firstOffset + size_t(field)];
    if (field != focus_ && other == code) other = 0;
  }
  own = code;
  FocusNext();
  return true;
}

bool SettingsSheet::PressKey(uint8_t code) {
  // Refuses codes off the keyboard page, code 0, codes above 211 and unnamed codes, the ones the
  // game keeps for itself.
  if (page_ != kKeyboardPage || code == 0 || code > kLastCapturedKey || KeyName(code).empty()) return false;
  return TakeCode(uint8_t(kFirstKeyByte), code);
}

bool SettingsSheet::PressJoystickButton(uint8_t code) {
  if (page_ != kInputPage || code < kFirstButtonCode) return false;
  return TakeCode(uint8_t(kFirstButtonByte), code);
}

bool SettingsSheet::PressDeleteKey() {
  if (page_ != kInputPage || focus_ < 0 || focus_ >= kFieldCount) return false;
  working_[kFirstButtonByte + size_t(focus_)] = 0;
  return true;
}

uint8_t SettingsSheet::PollKeyboard(const KeyboardDevice& keyboard) {
  // The lowest pressed code wins, and it is returned even when PressKey refused it.
  for (uint32_t code = 1; code <= kLastCapturedKey; ++code) {
    if (keyboard.IsPressed(uint8_t(code))) {
      PressKey(uint8_t(code));
      return uint8_t(code);
    }
  }
  return 0;
}

void SettingsSheet::PollJoystick(const JoystickDevice& joystick, const KeyboardDevice* keyboard) {
  // The keyboard's Delete key comes before any joystick button and empties the focused button
  // field.
  if (keyboard != nullptr && keyboard->IsPressed(kDeleteKey)) {
    PressDeleteKey();
    return;
  }
  const int32_t code = joystick.FirstPressed();
  // Codes below the first button code are ignored.
  if (code >= kFirstButtonCode) PressJoystickButton(uint8_t(code));
}

void SettingsSheet::RestoreDefaults() {
  // Builds the defaults from the working copy and writes back only the current page's settings, so
  // edits on other pages stay.
  const AppSettings::AppConfigBlock defaults = Defaults(working_, services_.capabilityFlag);
  for (const Setting& setting : Settings()) {
    if (setting.page == page_) WriteSetting(working_, setting, ReadSetting(defaults, setting));
  }
}

void SettingsSheet::CopyBack(Page page) {
  for (const Setting& setting : Settings()) {
    // Copies only the given page's rows. The block is marked changed even when no value differs.
    if (setting.page == page) WriteSetting(block_, setting, ReadSetting(working_, setting));
  }
  memory_.blockChanged = true;
  if (services_.blockChanged) services_.blockChanged();
}

void SettingsSheet::StoreKeyboardPage() {
  CopyBack(kKeyboardPage);
  // The bindings come from the stored block, not the working copy.
  if (services_.actions != nullptr) ApplyKeyboardBindings(block_, *services_.actions);
}

void SettingsSheet::StoreInputPage() {
  CopyBack(kInputPage);
  if (services_.actions != nullptr && services_.input != nullptr && services_.mouse != nullptr) {
    ApplyJoystickMouseBindings(block_, *services_.input, *services_.actions, *services_.mouse);
  }
}

void SettingsSheet::StoreOtherPage() {
  // The old hint values are read before the copy, so a change can be detected; Ok applies hints
  // once, after every page is stored.
  const bool shown = block_[kHintsShown] != 0;
  const uint32_t delay = BlockU32(block_, kHintDelay);
  CopyBack(kOtherPage);
  if ((block_[kHintsShown] != 0) != shown || BlockU32(block_, kHintDelay) != delay) hintsChanged_ = true;
}

void SettingsSheet::StoreWindowPage() {
  CopyBack(kWindowPage);
  if (services_.applyDrawingOptions) {
    // Byte 160 and the four switches at 161 to 164 go to the drawing options; byte 155 decides
    // topmost.
    services_.applyDrawingOptions(block_[160], {block_[161], block_[162], block_[163], block_[164]});
  }
  if (services_.applyTopmost) services_.applyTopmost(block_[155] != 0);
}

void SettingsSheet::Ok() {
  // Pages are stored in page order; a page the player never opened keeps its stored values.
  if (visited_[kKeyboardPage]) StoreKeyboardPage();
  if (visited_[kInputPage]) StoreInputPage();
  if (visited_[kOtherPage]) StoreOtherPage();
  if (visited_[kWindowPage]) StoreWindowPage();
  if (hintsChanged_ && services_.applyHints) {
    services_.applyHints(block_[kHintsShown] != 0, BlockU32(block_, kHintDelay));
  }
}

void SettingsSheet::Cancel() {
  // The working copy is dropped. Only the movie-volume preview reached the game, so the stored
  // volume is sent again.
  if (volumeMoved_ && services_.setMovieVolume) {
    services_.setMovieVolume(int32_t(BlockU32(block_, kMovieVolume)));
  }
}

}  // namespace orrivel
