#include "platform/sdl/SessionManagerClient.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/SessionFiles.h"
#include "platform/SharedLibrary.h"
#include "platform/ThreadId.h"

namespace orrivel::platform::sdl {
namespace {

// The protocol's functions, from the session library (which brings the
// inter-client exchange library it is built on). Loaded once, kept to the
// end of the process: the error handlers below stay installed in it.
struct SessionFunctions {
  decltype(&::SmcOpenConnection) open = nullptr;
  decltype(&::SmcCloseConnection) close = nullptr;
  decltype(&::SmcGetIceConnection) iceConnection = nullptr;
  decltype(&::SmcSaveYourselfDone) saveDone = nullptr;
  decltype(&::SmcSetProperties) setProperties = nullptr;
  decltype(&::SmcSetErrorHandler) setErrorHandler = nullptr;
  decltype(&::IceConnectionNumber) descriptorOf = nullptr;
  decltype(&::IceProcessMessages) process = nullptr;
  decltype(&::IceSetIOErrorHandler) setIceIoErrorHandler = nullptr;
  decltype(&::IceSetErrorHandler) setIceErrorHandler = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(::dlsym(library, name));
  return out != nullptr;
}

// The libraries' own handlers end the process on a broken or confused
// connection: the program only stops listening to the manager instead.
void IgnoreIceIoError(IceConn) {}
void ReportIceError(IceConn, Bool, int minorOpcode, unsigned long, int errorClass, int, IcePointer) {
  std::fprintf(stderr, "orrivel: session manager connection error (opcode %d, class %d)\n", minorOpcode, errorClass);
}
void ReportSmcError(SmcConn, Bool, int minorOpcode, unsigned long, int errorClass, int, SmPointer) {
  std::fprintf(stderr, "orrivel: session manager protocol error (opcode %d, class %d)\n", minorOpcode, errorClass);
}

const SessionFunctions* LoadSessionFunctions() {
  static const SessionFunctions* loaded = [] () -> const SessionFunctions* {
    void* library = OpenSystemLibrary("libSM.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SessionFunctions f;
    const bool found = Find(library, "SmcOpenConnection", f.open) && Find(library, "SmcCloseConnection", f.close) &&
                       Find(library, "SmcGetIceConnection", f.iceConnection) &&
                       Find(library, "SmcSaveYourselfDone", f.saveDone) &&
                       Find(library, "SmcSetProperties", f.setProperties) &&
                       Find(library, "SmcSetErrorHandler", f.setErrorHandler) &&
                       Find(library, "IceConnectionNumber", f.descriptorOf) &&
                       Find(library, "IceProcessMessages", f.process) &&
                       Find(library, "IceSetIOErrorHandler", f.setIceIoErrorHandler) &&
                       Find(library, "IceSetErrorHandler", f.setIceErrorHandler);
    if (!found) return nullptr;
    f.setIceIoErrorHandler(IgnoreIceIoError);
    f.setIceErrorHandler(ReportIceError);
    f.setErrorHandler(ReportSmcError);
    return &f;
  }();
  return loaded;
}

// What the manager keeps of the program: its name, its user, and that it
// is not to be started again with the next session (a game resumes from
// the player's saves, not from the manager's).
void DescribeProgram(const SessionFunctions& f, SmcConn connection) {
  char program[] = "orrivel";
  const char* user = std::getenv("USER");
  std::string userId = user != nullptr ? user : std::to_string(::getuid());
  char never = SmRestartNever;
  SmPropValue programValue{int(sizeof program - 1), program};
  SmPropValue userValue{int(userId.size()), userId.data()};
  SmPropValue restartValue{1, &never};
  char programName[] = SmProgram, userName[] = SmUserID, restartName[] = SmRestartStyleHint;
  char array[] = SmARRAY8, card8[] = SmCARD8;
  SmProp programProp{programName, array, 1, &programValue};
  SmProp userProp{userName, array, 1, &userValue};
  SmProp restartProp{restartName, card8, 1, &restartValue};
  SmProp* props[] = {&programProp, &userProp, &restartProp};
  f.setProperties(connection, 3, props);
}

}  // namespace

struct SessionManagerClient::Callbacks {
  // On the serving thread.
  static void SaveYourself(SmcConn, SmPointer data, int, Bool, int, Bool) {
    auto* self = static_cast<SessionManagerClient*>(data);
    const bool handOver = SessionHasFilesToWrite() && self->events_.save;
    {
      // Answered once written (AnswerOnceSaved). A manager that asks again
      // before the answer hears one answer for both: its library keeps one
      // save under way, and refuses a second answer as a protocol error.
      const std::lock_guard hold(self->mutex_);
      self->answerOwed_ = true;
      if (handOver) self->saveAsked_ = true;
    }
    if (!handOver) return;
    // The threads that write it may be deep in a long piece of work: they
    // take it at their next point where it is at rest.
    SetSessionSaveWaiting(true);
    if (self->events_.wake) self->events_.wake();
  }
  static void Die(SmcConn, SmPointer data) {
    auto* self = static_cast<SessionManagerClient*>(data);
    // Closed once the library is done with the message.
    self->ending_ = true;
    if (self->events_.end) self->events_.end();
  }
  static void Nothing(SmcConn, SmPointer) {}
};

SessionManagerClient::~SessionManagerClient() { Close(); }

bool SessionManagerClient::Connect(Events events) {
  Close();
  const char* manager = std::getenv("SESSION_MANAGER");
  if (manager == nullptr || *manager == '\0') return false;
  const SessionFunctions* f = LoadSessionFunctions();
  if (f == nullptr) {
    std::fprintf(stderr, "orrivel: no session management library; the session manager is not told of the game\n");
    return false;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "orrivel: the session manager is not told of the game (no pipe)\n");
    return false;
  }
  events_ = std::move(events);
  SmcCallbacks callbacks{};
  callbacks.save_yourself.callback = &Callbacks::SaveYourself;
  callbacks.save_yourself.client_data = this;
  callbacks.die.callback = &Callbacks::Die;
  callbacks.die.client_data = this;
  callbacks.save_complete.callback = &Callbacks::Nothing;
  callbacks.shutdown_cancelled.callback = &Callbacks::Nothing;
  const unsigned long mask =
      SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask;
  char error[256] = "";
  char* clientId = nullptr;
  SmcConn connection = f->open(nullptr, nullptr, SmProtoMajor, SmProtoMinor, mask, &callbacks, nullptr, &clientId,
                               int(sizeof error), error);
  if (clientId != nullptr) std::free(clientId);
  if (connection == nullptr) {
    std::fprintf(stderr, "orrivel: the session manager could not be reached (%s)\n", error);
    events_ = Events{};
    ::close(wake[0]);
    ::close(wake[1]);
    return false;
  }
  connection_ = connection;
  descriptor_ = f->descriptorOf(f->iceConnection(connection));
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  thread_ = CurrentThreadId();
  ending_ = false;
  saveAsked_ = saving_ = answerOwed_ = stop_ = connectionClosed_ = false;
  DescribeProgram(*f, connection);
  serving_ = std::thread([this] { Serve(); });
  return true;
}

void SessionManagerClient::Pump() {
  // Any thread's point of rest may call: the others look at nothing the
  // connecting thread changes. A box the save shows pumps again: the save
  // in hand is finished first.
  if (CurrentThreadId() != thread_ || wakeWrite_ < 0 || pumping_) return;
  {
    const std::lock_guard hold(mutex_);
    if (!saveAsked_) return;
    saveAsked_ = false;
    saving_ = true;
  }
  pumping_ = true;
  events_.save();
  pumping_ = false;
  {
    const std::lock_guard hold(mutex_);
    saving_ = false;
  }
  WakeServingThread();
}

void SessionManagerClient::WakeServingThread() {
  const char one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &one, 1);
}

void SessionManagerClient::Serve() {
  for (;;) {
    bool waitingForTheSave;
    {
      const std::lock_guard hold(mutex_);
      if (stop_) return;
      waitingForTheSave = answerOwed_;
    }
    // While a save is written (perhaps by a thread the connecting one
    // handed it to) the answer is looked for now and then; otherwise the
    // thread sleeps until the manager or the program has something.
    pollfd waiting[2] = {{descriptor_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    ::poll(waiting, 2, waitingForTheSave ? 20 : -1);
    if ((waiting[1].revents & POLLIN) != 0) {
      char drained[64];
      while (::read(wakeRead_, drained, sizeof drained) > 0) {
      }
    }
    {
      const std::lock_guard hold(mutex_);
      if (stop_) return;
    }
    if ((waiting[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadMessages()) {
      // The manager went away, or ended the session: nothing more to hear.
      if (const SessionFunctions* f = LoadSessionFunctions()) f->close(static_cast<SmcConn>(connection_), 0, nullptr);
      const std::lock_guard hold(mutex_);
      connectionClosed_ = true;
      return;
    }
    AnswerOnceSaved();
  }
}

void SessionManagerClient::AnswerOnceSaved() {
  {
    const std::lock_guard hold(mutex_);
    if (!answerOwed_ || saveAsked_ || saving_) return;
  }
  if (events_.saved && !events_.saved()) return;
  {
    const std::lock_guard hold(mutex_);
    if (!answerOwed_ || saveAsked_ || saving_) return;
    answerOwed_ = false;
  }
  SetSessionSaveWaiting(false);
  // Saved: the program stays ready for the end, or goes on if the session
  // does.
  if (const SessionFunctions* f = LoadSessionFunctions()) f->saveDone(static_cast<SmcConn>(connection_), True);
}

bool SessionManagerClient::ReadMessages() {
  const SessionFunctions* f = LoadSessionFunctions();
  auto* connection = static_cast<SmcConn>(connection_);
  for (;;) {
    pollfd waiting{descriptor_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) return true;
    const IceProcessMessagesStatus status = f->process(f->iceConnection(connection), nullptr, nullptr);
    if (status != IceProcessMessagesSuccess || ending_) return false;
  }
}

void SessionManagerClient::Close() {
  if (connection_ == nullptr) return;
  {
    const std::lock_guard hold(mutex_);
    stop_ = true;
  }
  WakeServingThread();
  if (serving_.joinable()) serving_.join();
  SetSessionSaveWaiting(false);
  const SessionFunctions* f = LoadSessionFunctions();
  if (f != nullptr && !connectionClosed_) f->close(static_cast<SmcConn>(connection_), 0, nullptr);
  connection_ = nullptr;
  descriptor_ = -1;
  ::close(wakeRead_);
  ::close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
  events_ = Events{};
}

}  // namespace orrivel::platform::sdl
