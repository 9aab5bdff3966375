#include "platform/sdl/SessionManagerClient.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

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
    void* library = ::dlopen("libSM.so.6", RTLD_NOW | RTLD_LOCAL);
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
  static void SaveYourself(SmcConn, SmPointer data, int, Bool, int, Bool) {
    auto* self = static_cast<SessionManagerClient*>(data);
    if (self->events_.save) self->events_.save();
    // Answered once written (AnswerOnceSaved). A manager that asks again
    // before the answer hears one answer for both: its library keeps one
    // save under way, and refuses a second answer as a protocol error.
    self->answerOwed_ = true;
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
    return false;
  }
  connection_ = connection;
  descriptor_ = f->descriptorOf(f->iceConnection(connection));
  thread_ = CurrentThreadId();
  ending_ = false;
  answerOwed_ = false;
  DescribeProgram(*f, connection);
  return true;
}

void SessionManagerClient::Pump() {
  // A box the save shows pumps again: the message in hand is finished
  // first.
  if (connection_ == nullptr || pumping_ || CurrentThreadId() != thread_) return;
  pumping_ = true;
  PumpMessages();
  AnswerOnceSaved();
  pumping_ = false;
}

void SessionManagerClient::AnswerOnceSaved() {
  if (connection_ == nullptr || !answerOwed_) return;
  if (events_.saved && !events_.saved()) return;
  answerOwed_ = false;
  // Saved: the program stays ready for the end, or goes on if the session
  // does.
  if (const SessionFunctions* f = LoadSessionFunctions()) f->saveDone(static_cast<SmcConn>(connection_), True);
}

void SessionManagerClient::PumpMessages() {
  const SessionFunctions* f = LoadSessionFunctions();
  auto* connection = static_cast<SmcConn>(connection_);
  for (;;) {
    pollfd waiting{descriptor_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) return;
    const IceProcessMessagesStatus status = f->process(f->iceConnection(connection), nullptr, nullptr);
    if (status != IceProcessMessagesSuccess || ending_) {
      // The manager went away, or ended the session: nothing more to hear.
      Close();
      return;
    }
  }
}

void SessionManagerClient::Close() {
  if (connection_ == nullptr) return;
  if (const SessionFunctions* f = LoadSessionFunctions()) f->close(static_cast<SmcConn>(connection_), 0, nullptr);
  connection_ = nullptr;
  descriptor_ = -1;
  events_ = Events{};
}

}  // namespace orrivel::platform::sdl
