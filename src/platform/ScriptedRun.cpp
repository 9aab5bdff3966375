/*
 * Reads a scripted input file into events and plays them into a run, frame by frame.
 * ReadScriptedInputFile streams the file through ScriptedInputParser under byte bounds, and Load
 * wraps it with the path in the error. The constructor sets frame 0's keys and joysticks aside for
 * HoldStartKeys and AddKeysHeldAtStart, which are used before the first frame. Each BeginFrame
 * first injects the releases queued by the last frame's clicks and key presses, then plays every
 * event that is due, so a click or key press stays down for exactly one frame. With a virtual
 * clock, the run installs a ManualClock that only BeginFrame and Sleep advance, and the destructor
 * puts the previous clock back.
 */
#include "platform/ScriptedRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/Backend.h"
#include "platform/DialogService.h"
#include "platform/InputSource.h"
#include "platform/KeyTable.h"
#include "platform/PngWriter.h"
#include "platform/TextCodec.h"
#include "platform/headless/HeadlessInput.h"

namespace orrivel::platform {
namespace {

// The modifier keys of a chord, in the order they go down.
std::vector<uint8_t> ChordKeys(const ScriptedEvent& event) {
  // Modifiers come first and the key last: Ctrl+Shift+S gives LCONTROL, LSHIFT, S. Releases walk
  // this list backwards, so the key goes up before its modifiers.
  std::vector<uint8_t> keys;
  if (event.modifiers & ScriptedEvent::kCtrl) keys.push_back(DIK_LCONTROL);
  if (event.modifiers & ScriptedEvent::kShift) keys.push_back(DIK_LSHIFT);
  if (event.modifiers & ScriptedEvent::kAlt) keys.push_back(DIK_LMENU);
  keys.push_back(event.key);
  return keys;
}

SyntheticInput KeyAction(SyntheticInput::Kind kind, uint8_t key) {
  SyntheticInput input;
  input.kind = kind;
  input.key = key;
  return input;
}

// Closes the descriptor it holds.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  // A negative descriptor, which is what a failed open returns, is left alone.
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The characters of a UTF-8 text (the bytes that do not continue one).
size_t CharacterCount(const std::string& utf8) {
  size_t count = 0;
  // Continuation bytes are 10xxxxxx. For "aé" (0x61 0xC3 0xA9), 0xA9 & 0xC0 == 0x80, so the count
  // is 2 characters rather than 3 bytes.
  for (const char byte : utf8) count += (uint8_t(byte) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace

bool ReadScriptedInputFile(const std::string& path, std::vector<ScriptedEvent>& events, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  events.clear();
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
  // come; the run is refused instead, as anything but a plain file is.
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd() < 0) return fail(std::string("cannot read the file (") + std::strerror(errno) + ")");
  struct stat info {};
  // If fstat fails, `info` stays zeroed, S_ISDIR is false, and the message is "is not a plain
  // file".
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail(S_ISDIR(info.st_mode) ? "is a folder, not an input file" : "is not a plain file");
  }
  const std::string tooLarge = "larger than " + std::to_string(kMaxScriptedInputBytes) + " bytes";
  // The size is checked before any byte is read, and again on every chunk below.
  if (uint64_t(info.st_size) > kMaxScriptedInputBytes) return fail(tooLarge);

  ScriptedInputParser parser(events);
  std::string line;
  uint64_t total = 0;
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(file.fd(), chunk, sizeof chunk);
    if (got < 0) {
      // An interrupted read is retried rather than failing the run.
      if (errno == EINTR) continue;
      return fail(std::string("cannot read the file (") + std::strerror(errno) + ")");
    }
    if (got == 0) break;
    // The file may grow while it is read.
    total += uint64_t(got);
    if (total > kMaxScriptedInputBytes) return fail(tooLarge);
    std::string_view rest(chunk, size_t(got));
    // A line may span chunks: the piece before a '\n' completes `line`. Without a '\n', the piece
    // stays in `line` for the next read. For "5 key A\n6 qu", "5 key A" goes to the parser and "6
    // qu" waits.
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      // Checked before appending, so `line` never grows past the bound. The number given is the
      // line being built, one past those the parser has taken.
      if (line.size() + piece.size() > kMaxScriptedLineBytes) {
        return fail("line " + std::to_string(parser.LineNumber() + 1) + ": longer than " +
                    std::to_string(kMaxScriptedLineBytes) + " bytes");
      }
      line.append(piece);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
      if (!parser.AddLine(line)) return fail(parser.Error());
      line.clear();
    }
  }
  // A last line with no line end is still parsed. A file ending in '\n' leaves `line` empty, so no
  // extra blank line is added.
  if (!line.empty() && !parser.AddLine(line)) return fail(parser.Error());
  return true;
}

ScriptedRun::ScriptedRun(std::vector<ScriptedEvent> events, bool virtualClock, std::string snapshotFolder)
    : events_(std::move(events)), snapshotFolder_(std::move(snapshotFolder)) {
  if (virtualClock) {
    clock_ = std::make_unique<ManualClock>();
    // The previous clock is kept so that the destructor can put it back.
    previousClock_ = SetClock(clock_.get());
  }
  // Frame 0 holds keys from before the start; they are not played as
  // presses (none reaches a window), only held. Its joysticks are there
  // when the start looks for them.
  for (; next_ < events_.size() && events_[next_].frame == 0; ++next_) {
    if (IsJoystickEvent(events_[next_])) {
      joysticksAtStart_.push_back(events_[next_]);
      continue;
    }
    for (const uint8_t key : ChordKeys(events_[next_])) heldAtStart_.push_back(key);
  }
}

ScriptedRun::~ScriptedRun() {
  if (clock_) SetClock(previousClock_);
}

std::unique_ptr<ScriptedRun> ScriptedRun::Load(const std::string& path, bool virtualClock,
                                               std::string snapshotFolder, std::string* error) {
  std::vector<ScriptedEvent> events;
  std::string why;
  if (!ReadScriptedInputFile(path, events, &why)) {
    if (error) *error = path + ": " + why;
    return nullptr;
  }
  return std::make_unique<ScriptedRun>(std::move(events), virtualClock, std::move(snapshotFolder));
}

bool ScriptedRun::EndsByItself() const {
  // This scans every event, played or not.
  for (const ScriptedEvent& event : events_) {
    if (event.kind == ScriptedEvent::Kind::Quit) return true;
  }
  return false;
}

void ScriptedRun::BeginFrame(WindowId window, uint32_t frame, uint32_t periodMs) {
  // Frame 1 runs at time zero. With periodMs 16, frame 3 starts 32 ms later, plus any time Sleep
  // added.
  if (clock_ && frame > 1) clock_->Advance(periodMs);
  std::vector<SyntheticInput> releases;
  // The swap takes last frame's releases out before Play runs. The new releases Play queues then
  // wait for the next frame instead of being sent at once.
  releases.swap(releases_);
  for (const SyntheticInput& input : releases) Inject(window, input);
  while (next_ < events_.size() && events_[next_].frame <= frame) Play(window, events_[next_++]);
}

void ScriptedRun::QueueStartUpAnswers() {
  // Only the first call queues anything, so answers are not queued twice.
  if (startUpAnswersQueued_) return;
  startUpAnswersQueued_ = true;
  // This starts at next_, which the constructor left past frame 0, and stops at the first event
  // after frame 1.
  for (size_t i = next_; i < events_.size() && events_[i].frame == 1; ++i) {
    if (events_[i].kind == ScriptedEvent::Kind::Answer) QueueAnswer(events_[i]);
  }
}

void ScriptedRun::HoldStartKeys() {
  // Keys reach only headless devices; for any other input source they are skipped. The joysticks
  // are still played.
  if (auto* devices = dynamic_cast<HeadlessInput*>(&CurrentInputSource())) {
    for (const uint8_t key : heldAtStart_) devices->SetKey(key, true);
  }
  for (const ScriptedEvent& event : joysticksAtStart_) PlayJoystick(event);
}

bool ScriptedRun::IsJoystickEvent(const ScriptedEvent& event) {
  using Kind = ScriptedEvent::Kind;
  return event.kind == Kind::JoyPlug || event.kind == Kind::JoyUnplug || event.kind == Kind::JoyMove ||
         event.kind == Kind::JoyButtons;
}

// Joysticks are polled, not told by messages: the event changes the
// stand-in joystick that the next poll reads.
void ScriptedRun::PlayJoystick(const ScriptedEvent& event) {
  auto* devices = dynamic_cast<StandInJoysticks*>(&CurrentInputSource());
  if (devices == nullptr) return;
  using Kind = ScriptedEvent::Kind;
  switch (event.kind) {
    case Kind::JoyPlug: {
      JoystickCaps caps;
      caps.buttons = event.buttons;
      devices->PlugJoystick(event.device, caps);
      return;
    }
    case Kind::JoyUnplug:
      devices->UnplugJoystick(event.device);
      return;
    case Kind::JoyMove:
      devices->MoveJoystick(event.device, uint32_t(event.x), uint32_t(event.y));
      return;
    case Kind::JoyButtons:
      devices->SetJoystickButtons(event.device, event.buttons);
      return;
    default:
      return;
  }
}

void ScriptedRun::AddKeysHeldAtStart(std::array<uint8_t, 256>& state) const {
  // Only the high bit is set. A uint8_t key code always indexes inside the 256 entries.
  for (const uint8_t key : heldAtStart_) state[key] = 0x80;
}

bool ScriptedRun::Sleep(uint32_t ms) {
  if (!clock_) return false;
  // A wait of 0 only yields; it still moves time on so that a loop waiting
  // for the clock cannot spin forever.
  clock_->Advance(ms == 0 ? 1 : ms);
  return true;
}

void ScriptedRun::Inject(WindowId window, const SyntheticInput& input) {
  CurrentBackend().InjectInput(window, input);
}

void ScriptedRun::Play(WindowId window, const ScriptedEvent& event) {
  using Kind = ScriptedEvent::Kind;
  using Action = SyntheticInput::Kind;
  switch (event.kind) {
    case Kind::Click:
    case Kind::RightClick:
    case Kind::Move: {
      // This is kept for Wheel, which carries no position of its own.
      pointer_ = Point{event.x, event.y};
      SyntheticInput input;
      input.x = event.x;
      input.y = event.y;
      // Button 0 is the left button and 1 the right.
      input.button = event.kind == Kind::RightClick ? 1 : 0;
      if (event.kind == Kind::Move) {
        Inject(window, input);
        return;
      }
      input.kind = Action::ButtonDown;
      Inject(window, input);
      input.kind = Action::ButtonUp;
      // The up event has the same position and goes out at the start of the next frame.
      releases_.push_back(input);
      return;
    }
    case Kind::KeyDown:
    case Kind::Key:
      for (uint8_t key : ChordKeys(event)) Inject(window, KeyAction(Action::KeyDown, key));
      if (event.kind == Kind::Key) {
        const std::vector<uint8_t> keys = ChordKeys(event);
        // The key is released first and the modifiers after, in the reverse of their press order.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) releases_.push_back(KeyAction(Action::KeyUp, *it));
      }
      return;
    case Kind::KeyUp: {
      const std::vector<uint8_t> keys = ChordKeys(event);
      for (auto it = keys.rbegin(); it != keys.rend(); ++it) Inject(window, KeyAction(Action::KeyUp, *it));
      return;
    }
    case Kind::Wheel: {
      SyntheticInput input;
      input.kind = Action::Wheel;
      input.x = pointer_.x;
      input.y = pointer_.y;
      input.notches = event.notches;
      Inject(window, input);
      return;
    }
    case Kind::Text: {
      SyntheticInput input;
      input.kind = Action::Text;
      input.text = event.text;
      Inject(window, input);
      return;
    }
    case Kind::Compose: {
      SyntheticInput input;
      input.kind = Action::Composition;
      input.text = event.text;
      // The cursor counts characters, not bytes, and sits after the last one.
      input.cursor = int32_t(CharacterCount(event.text));
      // A later compose overwrites this, so only the last composition gets committed.
      composing_ = event.text;
      Inject(window, input);
      return;
    }
    case Kind::Commit: {
      // The input method ends the composition, then types what it held.
      SyntheticInput input;
      // A Composition input with empty text ends the composition.
      input.kind = Action::Composition;
      Inject(window, input);
      // A commit with nothing composed only ends the composition.
      if (composing_.empty()) return;
      input.kind = Action::Text;
      // The exchange empties composing_, so a second commit types nothing.
      input.text = std::exchange(composing_, std::string());
      Inject(window, input);
      return;
    }
    case Kind::Snapshot: {
      // The screen presenter is tried first. If the window has shown no frame yet, a black picture
      // of its client area is written. Only when both fail is the path recorded and reported.
      const std::string path = SnapshotPath(event.text);
      if (CurrentBackend().ScreenPresenter().WriteSnapshot(window, path)) return;
      if (WriteEmptyWindow(window, path)) return;
      failedSnapshots_.push_back(path);
      // Said at once: whoever waits for the file learns now that it will
      // not come, not only when the run ends (a run may go on for long).
      std::fprintf(stderr, "orrivel: snapshot %s could not be written\n", path.c_str());
      return;
    }
    case Kind::Quit:
      CurrentBackend().PostQuitMessage(0);
      return;
    case Kind::Close:
      CurrentBackend().PostMessage(window, WM_CLOSE, 0, 0);
      return;
    case Kind::Answer:
      // These answers were already queued by QueueStartUpAnswers.
      if (startUpAnswersQueued_ && event.frame == 1) return;
      QueueAnswer(event);
      return;
    case Kind::JoyPlug:
    case Kind::JoyUnplug:
    case Kind::JoyMove:
    case Kind::JoyButtons:
      PlayJoystick(event);
      return;
  }
}

void ScriptedRun::QueueAnswer(const ScriptedEvent& event) {
  DialogAnswer answer;
  answer.button = event.button;
  // A check of -1 sets nothing. A check of 0 sets the box off, and 1 sets it on.
  answer.setsCheck = event.check >= 0;
  answer.checked = event.check == 1;
  answer.choice = event.choice;
  // Names on disk and in the file come as UTF-8; the engine's texts are CP932.
  if (event.typesText) answer.text = Utf8ToCp932Lossy(event.text);
  CurrentDialogs().QueueAnswer(answer);
}

// Before its first frame (a snapshot on frame 1) a window shows its client
// area as the game clears it: black.
bool ScriptedRun::WriteEmptyWindow(WindowId window, const std::string& path) {
  Backend& backend = CurrentBackend();
  // A window that has shown a frame is left to the presenter. An id that names no window cannot be
  // sized.
  if (backend.ScreenPresenter().HasShownFrame(window) || !backend.IsWindow(window)) return false;
  const Rect client = backend.GetClientRect(window);
  if (client.IsEmpty()) return false;
  // Every pixel value is zero, which is black.
  const std::vector<uint32_t> black(size_t(client.Width()) * size_t(client.Height()), 0u);
  return WritePngRgb(path, black.data(), uint32_t(client.Width()), uint32_t(client.Height()));
}

std::string ScriptedRun::SnapshotPath(const std::string& name) const {
  std::string path = name;
  // The ".png" test is case-sensitive: "shot" becomes "shot.png", and "shot.PNG" becomes
  // "shot.PNG.png".
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) path += ".png";
  // An absolute name ignores the folder. With the folder "out" or "out/", "shot.png" becomes
  // "out/shot.png", without a doubled slash.
  if (snapshotFolder_.empty() || path.front() == '/') return path;
  return snapshotFolder_ + (snapshotFolder_.back() == '/' ? "" : "/") + path;
}

}  // namespace orrivel::platform
