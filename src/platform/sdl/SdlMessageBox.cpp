#include "platform/sdl/SdlMessageBox.h"

#include "platform/sdl/SdlApi.h"

#include <chrono>
#include <memory>
#include <vector>

#include "platform/MessageBoxPainter.h"
#include "platform/StopSignals.h"
#include "platform/TextCodec.h"
#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11ErrorGuard.h"
#include "platform/sdl/X11Library.h"
#include "platform/sdl/X11EventWait.h"
#include "platform/sdl/X11PictureDraw.h"
#include "platform/sdl/X11WindowHints.h"
#include "platform/sdl/X11WindowMap.h"

namespace orrivel::platform {
namespace {

bool Present(SDL_Window* window, const MessageBoxPainter& painter, size_t focus) {
  // SDL may draw the box through a renderer, whose GL driver must not
  // reach a broken connection (see SdlPresenter::PrepareRenderer).
  if (sdl::DisplayLostNow()) return false;
  const sdl::DisplayBoundCalls driver;
  std::vector<uint32_t> pixels = painter.Paint(focus);
  SDL_Surface* target = sdl::Api().GetWindowSurface(window);
  // A display of too few colours for SDL still shows the box: the refusal
  // of such a display says so in one.
  if (!target) return sdl::DrawX11PictureOnFewColours(window, pixels, painter.Width(), painter.Height());
  SDL_Surface* picture = sdl::Api().CreateRGBSurfaceWithFormatFrom(pixels.data(), painter.Width(), painter.Height(), 32,
                                                            painter.Width() * 4, SDL_PIXELFORMAT_RGB888);
  if (!picture) return false;
  sdl::Api().UpperBlit(picture, nullptr, target, nullptr);
  sdl::Api().FreeSurface(picture);
  return sdl::Api().UpdateWindowSurface(window) == 0;
}

// Whether an event belongs to the box's window.
bool ForBox(const SDL_Event& event, uint32_t boxId) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID == boxId;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID == boxId;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID == boxId;
    case SDL_MOUSEMOTION: return event.motion.windowID == boxId;
    case SDL_TEXTINPUT: return event.text.windowID == boxId;
    default: return false;
  }
}

// Brings the box to the front and asks the window manager to make it the
// active window, until the box has had the focus once: a manager may turn
// an activation down without a word (one that came while it was still busy
// with the owner, or with a time older than its last change of focus), and
// the player's keys would then go to the window behind the box. A window
// not shown yet cannot take the focus, and a busy manager may show it long
// after it was asked to: the asking starts, and its time is counted, from
// when the box is shown.
class BoxFocus {
 public:
  explicit BoxFocus(SDL_Window* box) : box_(box) {}

  // Asks now when the box is shown; a box not shown yet is asked for when
  // it is.
  void Ask() {
    if (!NoteShown()) return;
    sdl::Api().RaiseWindow(box_);
    sdl::ActivateX11Window(box_);
    next_ = std::chrono::steady_clock::now() + kAgainAfter;
  }
  // Asks again now and then while the box has not had the focus; SDL tells
  // of the focus a little after the window has it.
  void AskAgainUntilFocused() {
    if (hadFocus_) return;
    if (!shown_) {
      // SDL marks the box shown when it hears of the map.
      if (NoteShown()) Ask();
      return;
    }
    if (sdl::Api().GetWindowFlags(box_) & SDL_WINDOW_INPUT_FOCUS) {
      hadFocus_ = true;
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - shownAt_ > kAskingFor || now < next_) return;
    Ask();
  }

 private:
  // Whether the box is shown, and since when.
  bool NoteShown() {
    if (shown_) return true;
    if ((sdl::Api().GetWindowFlags(box_) & SDL_WINDOW_SHOWN) == 0) return false;
    shown_ = true;
    shownAt_ = std::chrono::steady_clock::now();
    return true;
  }

  static constexpr std::chrono::milliseconds kAgainAfter{500};
  // Long enough for a manager still busy with the owner's changes.
  static constexpr std::chrono::seconds kAskingFor{10};
  SDL_Window* box_;
  std::chrono::steady_clock::time_point next_{};
  std::chrono::steady_clock::time_point shownAt_{};
  bool shown_ = false;
  bool hadFocus_ = false;
};

}  // namespace

int ShowSdlMessageBox(const MessageBoxRequest& request, void* owner, const std::function<void()>& whileOpen,
                      const std::function<void(uint32_t sdlWindowId)>& showAgain) {
  if (!sdl::Load()) return -1;
  const std::unique_ptr<MessageBoxPainter> painter = MessageBoxPainter::Create(request);
  if (!painter) return -1;
  // The run is ending on a stop signal: nobody is to be kept waiting.
  if (StopSignalled()) return painter->EscapeAnswer();
  // Made hidden: the window manager reads what the box is (a dialog of
  // its owner) when it first shows it.
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (request.systemModal) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  SDL_Window* window = sdl::Api().CreateWindow(Cp932ToUtf8Lossy(request.caption).c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, painter->Width(), painter->Height(), flags);
  if (!window) return -1;
  // SDL may have opened its X connection for this box just now.
  sdl::GuardX11Errors();
  // A box of the start may come before the game's window: the connection
  // is kept running from here on if it breaks, so the box can end.
  sdl::X11Window x11;
  if (sdl::X11WindowOf(window, x11)) sdl::WatchForLostDisplay(x11.display);
  // The surface before anything else is said about the window: SDL may
  // draw a window's surface through a renderer that wants other window
  // flags, and then makes the window anew. Made anew once shown, the box
  // would show twice and lose what it is (a dialog of its owner) and the
  // focus asked for it, and the manager would hand the keyboard to a
  // window other than the one the player sees.
  if (!sdl::DisplayLostNow()) {
    const sdl::DisplayBoundCalls driver;
    sdl::Api().GetWindowSurface(window);
  }
  // Made for good: another program that destroys it closes it.
  sdl::NoteX11WindowMade(window);
  SDL_Window* const ownerWindow = static_cast<SDL_Window*>(owner);
  if (ownerWindow) sdl::Api().SetWindowModalFor(window, ownerWindow);
  sdl::MarkX11Dialog(window, ownerWindow != nullptr);
  // An owner that holds the whole keyboard (full screen keeping the
  // desktop's keys) keeps it through its box: the box holds it while it
  // has the focus, and the owner takes it back after.
  const bool ownerHolds =
      ownerWindow != nullptr && (sdl::Api().GetWindowFlags(ownerWindow) & SDL_WINDOW_KEYBOARD_GRABBED) != 0;
  if (ownerHolds) sdl::Api().SetWindowKeyboardGrab(window, SDL_TRUE);
  sdl::ShowSdlWindowWithoutHanging(window);
  // The box is the active window until it is answered: the player's keys
  // go to it, not to the game behind it.
  BoxFocus boxFocus(window);
  boxFocus.Ask();
  const uint32_t boxId = sdl::Api().GetWindowID(window);

  size_t focus = painter->DefaultButton();
  size_t pressed = painter->Buttons().size();
  int answer = 0;
  bool answered = false;
  // Events of the game's windows wait until the box is gone.
  std::vector<SDL_Event> others;
  Present(window, *painter, focus);
  while (!answered) {
    // Closed by force by another program: no answer comes from a box that
    // is no longer there.
    if (StopSignalled() || sdl::X11WindowLost(window)) break;
    if (whileOpen) whileOpen();
    boxFocus.AskAgainUntilFocused();
    SDL_Event event;
    if (!sdl::PollSdlEvent(&event)) {
      sdl::WaitForSdlEvents(window, 50);
      continue;
    }
    // A window-system event's message lives only until the next read: it
    // cannot be handed on later.
    if (event.type == SDL_SYSWMEVENT) continue;
    if (event.type == SDL_QUIT) {
      others.push_back(event);
      break;
    }
    if (!ForBox(event, boxId)) {
      // The box's owner and the game's other windows take no input while
      // it is open: the focus the window manager hands one of them (an
      // activation asked before the box, the player's click on the
      // window behind) goes on to the box.
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        boxFocus.Ask();
      }
      // Their pictures are not held back with their input: a box closed
      // just before this one would stay drawn on its owner until this one
      // is answered.
      if (event.type == SDL_WINDOWEVENT && showAgain &&
          (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)) {
        showAgain(event.window.windowID);
      }
      others.push_back(event);
      continue;
    }
    const size_t count = painter->Buttons().size();
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          answer = painter->EscapeAnswer();
          answered = true;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
          Present(window, *painter, focus);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) pressed = painter->ButtonAt(Point{event.button.x, event.button.y});
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed < count &&
            painter->ButtonAt(Point{event.button.x, event.button.y}) == pressed) {
          answer = painter->Buttons()[pressed].answer;
          answered = true;
        }
        pressed = count;
        break;
      case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE:
            answer = painter->Buttons()[focus].answer;
            answered = true;
            break;
          case SDLK_ESCAPE:
            answer = painter->EscapeAnswer();
            answered = true;
            break;
          case SDLK_TAB:
          case SDLK_RIGHT:
            focus = (focus + 1) % count;
            Present(window, *painter, focus);
            break;
          case SDLK_LEFT:
            focus = (focus + count - 1) % count;
            Present(window, *painter, focus);
            break;
          default: {
            // A button's letter answers with that button.
            const SDL_Keycode sym = event.key.keysym.sym;
            const size_t lettered = sym >= SDLK_a && sym <= SDLK_z ? painter->ButtonForKey(char(sym)) : count;
            if (lettered < count) {
              answer = painter->Buttons()[lettered].answer;
              answered = true;
            }
            break;
          }
        }
        break;
      default:
        break;
    }
  }
  sdl::NoteX11WindowGone(window);
  if (!answered) answer = painter->EscapeAnswer();
  // On a display that is gone SDL would wait for the server for ever to
  // take the box away: it goes with the process, which ends on the stop
  // the loss noted.
  if (sdl::DisplayLost()) return answer;
  if (sdl::X11WindowLost(window)) {
    sdl::DestroyLostSdlWindow(window);
  } else {
    sdl::Api().DestroyWindow(window);
  }
  // SDL lets one window hold the keyboard: the box's hold may have taken
  // the owner's away.
  if (ownerHolds && !(sdl::Api().GetWindowFlags(ownerWindow) & SDL_WINDOW_KEYBOARD_GRABBED)) {
    sdl::Api().SetWindowKeyboardGrab(ownerWindow, SDL_TRUE);
  }
  for (SDL_Event& event : others) sdl::Api().PushEvent(&event);
  return answer;
}

}  // namespace orrivel::platform
