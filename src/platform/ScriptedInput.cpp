/*
 * Turns a text script of timed input into ScriptedEvent records, one per line of the form frame
 * number, command name, arguments. ScriptedInputParser takes the lines one at a time, counting
 * every line for its error messages and refusing frames that go backwards. Each command's
 * arguments are parsed by kind, and any words left over are refused. ParseScriptedInput splits a
 * whole text on newlines and stops at the first bad line. Key names are looked up
 * case-insensitively, first among a few short aliases and then in the shared key table.
 */
#include "platform/ScriptedInput.h"

#include <cctype>
#include <charconv>

#include "platform/KeyTable.h"

namespace orrivel::platform {
namespace {

// Compares byte by byte with std::tolower, so only single-byte letters match regardless of case;
// strings of different lengths never match.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The unsigned char cast keeps bytes above 0x7F from reaching std::isspace as negative values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Takes the next blank-separated word off the front of `rest`.
std::string_view NextWord(std::string_view& rest) {
  // Leading blanks are skipped first; an empty or all-blank rest yields an empty word and leaves
  // rest empty.
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

template <typename T>
bool ParseNumber(std::string_view word, T& out) {
  if (word.empty()) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be consumed, so "12x" fails even though from_chars reads 12; a value that
  // does not fit T, or "-5" for an unsigned T, also fails.
  return ec == std::errc() && end == word.data() + word.size();
}

bool ParseKeyChord(std::string_view chord, ScriptedEvent& event) {
  for (;;) {
    // The search starts at index 1 so "+" can itself be a key name: "ctrl++" takes ctrl as a
    // modifier and leaves "+" as the key.
    const size_t plus = chord.find('+', 1);
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = chord.substr(0, plus);
    if (SameName(modifier, "ctrl")) event.modifiers |= ScriptedEvent::kCtrl;
    else if (SameName(modifier, "shift")) event.modifiers |= ScriptedEvent::kShift;
    else if (SameName(modifier, "alt")) event.modifiers |= ScriptedEvent::kAlt;
    else return false;
    chord.remove_prefix(plus + 1);
  }
  // A code of 0 means the name is unknown, so the chord is refused.
  event.key = KeyCodeFromName(chord);
  return event.key != 0;
}

struct CommandName {
  const char* name;
  ScriptedEvent::Kind kind;
};

constexpr CommandName kCommands[] = {
    {"click", ScriptedEvent::Kind::Click},     {"rclick", ScriptedEvent::Kind::RightClick},
    {"move", ScriptedEvent::Kind::Move},       {"keydown", ScriptedEvent::Kind::KeyDown},
    {"keyup", ScriptedEvent::Kind::KeyUp},     {"key", ScriptedEvent::Kind::Key},
    {"wheel", ScriptedEvent::Kind::Wheel},     {"text", ScriptedEvent::Kind::Text},
    {"snapshot", ScriptedEvent::Kind::Snapshot}, {"quit", ScriptedEvent::Kind::Quit},
    {"close", ScriptedEvent::Kind::Close},     {"answer", ScriptedEvent::Kind::Answer},
    {"compose", ScriptedEvent::Kind::Compose}, {"commit", ScriptedEvent::Kind::Commit},
    {"joyplug", ScriptedEvent::Kind::JoyPlug}, {"joyunplug", ScriptedEvent::Kind::JoyUnplug},
    {"joymove", ScriptedEvent::Kind::JoyMove}, {"joybuttons", ScriptedEvent::Kind::JoyButtons},
};

// A number in decimal, or in hexadecimal after "0x".
bool ParseMask(std::string_view word, uint32_t& out) {
  // Exactly "0x" is not long enough to take this branch and fails as a decimal, because parsing
  // stops at the x; "0x1F" gives 31.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out, 16);
    return ec == std::errc() && end == word.data() + word.size();
  }
  return ParseNumber(word, out);
}

// The joystick commands' arguments; "" when they are good, else why not.
const char* ParseJoystickArguments(std::string_view& rest, ScriptedEvent& event) {
  using Kind = ScriptedEvent::Kind;
  if (!ParseNumber(NextWord(rest), event.device) || event.device > 15) return "expected a joystick slot 0-15";
  switch (event.kind) {
    case Kind::JoyPlug:
      if (!ParseNumber(NextWord(rest), event.buttons) || event.buttons > 32) return "expected a button count 0-32";
      break;
    case Kind::JoyMove:
      // Both numbers are read before the range is checked, so a missing Y fails just as an
      // out-of-range one does.
      if (!ParseNumber(NextWord(rest), event.x) || !ParseNumber(NextWord(rest), event.y) || event.x < 0 ||
          event.y < 0 || event.x > 65535 || event.y > 65535) {
        return "expected X Y in 0..65535";
      }
      break;
    case Kind::JoyButtons:
      if (!ParseMask(NextWord(rest), event.buttons)) return "expected a button mask";
      break;
    default:
      break;
  }
  return "";
}

// "ok" and "yes" press control 1, "no" control 2, a number its control;
// then the check box's state, a choice from 1 ("choice N") and the text
// typed into the dialog's field ("text" and the rest of the line), each
// when given, in that order.
bool ParseAnswer(std::string_view& rest, ScriptedEvent& event) {
  const std::string_view button = NextWord(rest);
  if (SameName(button, "ok") || SameName(button, "yes")) {
    event.button = 1;
  } else if (SameName(button, "no")) {
    event.button = 2;
  } else {
    int32_t id = 0;
    // The range 1 to 0xFFFF keeps the number within uint16_t before the cast.
    if (!ParseNumber(button, id) || id <= 0 || id > 0xFFFF) return false;
    event.button = uint16_t(id);
  }
  // Each word is looked at before it is taken. The button's own word must
  // be one of these; a word after them stays for the caller, which
  // refuses it.
  auto peek = [&rest] {
    std::string_view copy = rest;
    return NextWord(copy);
  };
  // For example "ok checked choice 2 text hello world" gives button 1, check 1, choice 2 and the
  // text "hello world".
  if (SameName(peek(), "checked") || SameName(peek(), "unchecked")) {
    event.check = SameName(NextWord(rest), "checked") ? 1 : 0;
  } else if (!peek().empty() && !SameName(peek(), "choice") && !SameName(peek(), "text")) {
    return false;
  }
  if (SameName(peek(), "choice")) {
    NextWord(rest);
    // Choices count from 1, so 0 is refused.
    if (!ParseNumber(NextWord(rest), event.choice) || event.choice == 0) return false;
  }
  if (SameName(peek(), "text")) {
    NextWord(rest);
    event.typesText = true;
    // The text keeps its inner spaces, and rest is emptied so the caller's leftover-word check
    // passes.
    event.text = std::string(Trim(rest));
    rest = {};
  }
  return true;
}

// The command's arguments; "" when they are good, else why not.
const char* ParseArguments(std::string_view rest, ScriptedEvent& event) {
  using Kind = ScriptedEvent::Kind;
  switch (event.kind) {
    case Kind::Click:
    case Kind::RightClick:
    case Kind::Move:
      if (!ParseNumber(NextWord(rest), event.x) || !ParseNumber(NextWord(rest), event.y)) return "expected X Y";
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::Key:
      if (!ParseKeyChord(NextWord(rest), event)) return "unknown key";
      break;
    case Kind::Wheel:
      if (!ParseNumber(NextWord(rest), event.notches) || event.notches == 0) return "expected a non-zero notch count";
      break;
    case Kind::Text:
    case Kind::Compose:
      // Text and Compose take the whole trimmed rest of the line and return early, skipping the
      // leftover-word check.
      event.text = std::string(Trim(rest));
      if (event.text.empty()) return "expected text";
      return "";
    case Kind::Snapshot:
      // A file name is a single word, so it cannot contain spaces; any extra words fail the check
      // at the end.
      event.text = std::string(NextWord(rest));
      if (event.text.empty()) return "expected a file name";
      break;
    case Kind::Answer:
      if (!ParseAnswer(rest, event)) return "expected ok, yes, no or a control number, then checked or unchecked";
      break;
    case Kind::JoyPlug:
    case Kind::JoyUnplug:
    case Kind::JoyMove:
    case Kind::JoyButtons:
      if (const char* why = ParseJoystickArguments(rest, event); *why != '\0') return why;
      break;
    case Kind::Quit:
    case Kind::Close:
    case Kind::Commit:
      break;
  }
  // Words that the command did not consume make the line fail.
  return Trim(rest).empty() ? "" : "unexpected words at the end";
}

}  // namespace

uint8_t KeyCodeFromName(std::string_view name) {
  struct Alias {
    const char* name;
    uint8_t code;
  };
  // The aliases are checked before the key table, so these short names always give these codes.
  static constexpr Alias kAliases[] = {
      {"ctrl", DIK_LCONTROL}, {"shift", DIK_LSHIFT}, {"alt", DIK_LMENU}, {"enter", DIK_RETURN}, {"esc", DIK_ESCAPE},
  };
  for (const Alias& alias : kAliases) {
    if (SameName(name, alias.name)) return alias.code;
  }
  for (const KeyTableRow& row : KeyTable()) {
    if (SameName(name, row.name)) return row.code;
  }
  return 0;
}

// The parser only refers to the caller's vector, which must outlive it; anything already in it is
// cleared at construction.
ScriptedInputParser::ScriptedInputParser(std::vector<ScriptedEvent>& events) : events_(events) { events_.clear(); }

bool ScriptedInputParser::Fail(const std::string& why) {
  error_ = "line " + std::to_string(lineNumber_) + ": " + why;
  return false;
}

bool ScriptedInputParser::AddLine(std::string_view line) {
  // Blank and comment lines are counted too, so the numbers in error messages match the script's
  // own lines.
  ++lineNumber_;
  // Editors that save "UTF-8 with BOM" put three bytes in front of the
  // first line; they are not part of its frame number.
  if (lineNumber_ == 1 && line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  line = Trim(line);
  // After trimming, a line that starts with # is a comment.
  if (line.empty() || line.front() == '#') return true;

  ScriptedEvent event;
  if (!ParseNumber(NextWord(line), event.frame)) return Fail("expected a frame number");
  // Equal frame numbers are allowed, so several events can share a frame and keep their order in
  // the script.
  if (event.frame < lastFrame_) return Fail("frame " + std::to_string(event.frame) + " goes backwards");
  lastFrame_ = event.frame;
  const std::string_view command = NextWord(line);
  bool known = false;
  // Command names must match exactly, case included, unlike key names. The loop checks every
  // entry, and because the names are distinct at most one matches.
  for (const CommandName& entry : kCommands) {
    if (command == entry.name) {
      event.kind = entry.kind;
      known = true;
    }
  }
  if (!known) return Fail("unknown command \"" + std::string(command) + "\"");
  // Frame 0 is before the start: a key can be held down then and a
  // joystick be there, nothing else happens.
  using Kind = ScriptedEvent::Kind;
  const bool beforeStart = event.kind == Kind::KeyDown || event.kind == Kind::JoyPlug ||
                           event.kind == Kind::JoyMove || event.kind == Kind::JoyButtons;
  if (event.frame == 0 && !beforeStart) {
    return Fail("frame 0 takes only keydown (a key held when the game starts) and joyplug, joymove, joybuttons");
  }
  // The reason text is copied into a std::string, so an empty result means the arguments were
  // accepted.
  const std::string why = ParseArguments(line, event);
  if (!why.empty()) return Fail(std::string(command) + ": " + why);
  // An event is appended only after all of its checks pass; on a failure, events from earlier
  // lines stay in the vector.
  events_.push_back(std::move(event));
  return true;
}

bool ParseScriptedInput(std::string_view text, std::vector<ScriptedEvent>& events, std::string* error) {
  ScriptedInputParser parser(events);
  while (!text.empty()) {
    // Splitting happens on '\n' only; a '\r' left over from CRLF line endings is removed by Trim
    // in AddLine. A final newline produces no extra empty line, because the loop ends once the
    // text is empty.
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!parser.AddLine(line)) {
      // The error text is optional; a null pointer just drops it.
      if (error) *error = parser.Error();
      return false;
    }
  }
  return true;
}

}  // namespace orrivel::platform
