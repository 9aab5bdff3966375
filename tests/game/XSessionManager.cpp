/*
 * Runs a session manager on a thread of its own. The constructor sets up the session library with
 * NewClient as the hook for each client, listens, keeps one local address and starts Serve. Each
 * round, Serve takes the requests the test queued under the mutex and sends them to the client. It
 * then polls the listening sockets and the one connection for up to 20 ms, accepting a connection
 * only while none is held, and hands its messages to the library. The library's callbacks record
 * registration, finished saves and the close in the shared fields. The test's methods queue a
 * request and wait on the condition variable until those fields show the answer or the time runs
 * out.
 */
#include "XSessionManager.h"

#include <poll.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(ORRIVEL_TEST_SM)
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_SM)

// The listening sockets and the one client's connection; used on the
// serving thread only once it runs.
struct XSessionManager::Protocol {
  // The static callbacks receive only this struct; owner leads them to the manager's shared
  // fields.
  XSessionManager* owner = nullptr;
  int listenCount = 0;
  IceListenObj* listening = nullptr;
  // Set by NewClient and cleared on close; Serve sends nothing while it is null.
  SmsConn client = nullptr;
  IceConn connection = nullptr;
  // Runs after the destructor's body has joined the thread. The client's protocol state goes
  // first, then the connection under it, then the listening sockets. Shutdown negotiation is
  // turned off so the connection closes at once.
  ~Protocol() {
    if (client != nullptr) SmsCleanUp(client);
    if (connection != nullptr) {
      IceSetShutdownNegotiation(connection, False);
      IceCloseConnection(connection);
    }
    if (listening != nullptr) IceFreeListenObjs(listenCount, listening);
  }
};

namespace {

// Every host check passes; which address the client is told is chosen in the constructor.
Bool AnyHost(char*) { return True; }
// The library's own handler would end the test on a client that went away.
void IgnoreIoError(IceConn) {}

// Requests the test does not act on are accepted and ignored.
void OnInteractRequest(SmsConn, SmPointer, int) {}
void OnInteractDone(SmsConn, SmPointer, Bool) {}
void OnSaveRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// A client asking for a second save phase gets it at once, so its save can finish.
void OnPhase2Request(SmsConn client, SmPointer) { SmsSaveYourselfPhase2(client); }
// No properties are kept: each one and the array holding them are freed here.
void OnSetProperties(SmsConn, SmPointer, int count, SmProp** props) {
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  std::free(props);
}
void OnDeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}
// Answers with an empty list, since nothing was kept.
void OnGetProperties(SmsConn client, SmPointer) { SmsReturnProperties(client, 0, nullptr); }

}  // namespace

// The manager's side of one client's messages.
struct XSessionManagerCallbacks {
  // Replies with a fresh client id, or a fixed one when the library gives none, and frees the id
  // afterward. When SaveWithRegistration was set, a local save request follows the reply at once
  // and is counted as sent, so AskToSave's targets stay in step.
  static Status Register(SmsConn client, SmPointer data, char*) {
    char* id = SmsGenerateClientID(client);
    if (id == nullptr) id = strdup("1test0000000000000000000000");
    const Status replied = SmsRegisterClientReply(client, id);
    std::free(id);
    auto* self = static_cast<XSessionManager::Protocol*>(data)->owner;
    std::lock_guard lock(self->mutex_);
    if (replied && self->saveWithRegistration_) {
      SmsSaveYourself(client, SmSaveLocal, False, SmInteractStyleNone, False);
      ++self->asksSent_;
    }
    // Set even when the reply failed; it wakes WaitForClient.
    self->registered_ = true;
    self->changed_.notify_all();
    return replied;
  }
  // Runs whenAnswered at most once: exchange empties it before the call, so a later save does not
  // run it again. It runs under the mutex, before the count rises.
  static void SaveDone(SmsConn, SmPointer data, Bool) {
    auto* self = static_cast<XSessionManager::Protocol*>(data)->owner;
    std::lock_guard lock(self->mutex_);
    if (self->whenAnswered_) std::exchange(self->whenAnswered_, nullptr)();
    ++self->savesDone_;
    self->changed_.notify_all();
  }
  // The client said goodbye. Its protocol state is dropped and client cleared, so Serve sends
  // nothing more. The ICE connection itself is not closed here.
  static void Closed(SmsConn client, SmPointer data, int count, char** reasons) {
    auto* protocol = static_cast<XSessionManager::Protocol*>(data);
    SmFreeReasons(count, reasons);
    SmsCleanUp(client);
    protocol->client = nullptr;
    std::lock_guard lock(protocol->owner->mutex_);
    protocol->owner->closed_ = true;
    protocol->owner->changed_.notify_all();
  }
  // Remembers the client and fills the callback table. The Protocol is passed as data to the three
  // callbacks that need the manager, and the mask names every callback filled.
  static Status NewClient(SmsConn client, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    auto* protocol = static_cast<XSessionManager::Protocol*>(data);
    protocol->client = client;
    *callbacks = SmsCallbacks{};
    callbacks->register_client.callback = Register;
    callbacks->register_client.manager_data = protocol;
    callbacks->interact_request.callback = OnInteractRequest;
    callbacks->interact_done.callback = OnInteractDone;
    callbacks->save_yourself_request.callback = OnSaveRequest;
    callbacks->save_yourself_phase2_request.callback = OnPhase2Request;
    callbacks->save_yourself_done.callback = SaveDone;
    callbacks->save_yourself_done.manager_data = protocol;
    callbacks->close_connection.callback = Closed;
    callbacks->close_connection.manager_data = protocol;
    callbacks->set_properties.callback = OnSetProperties;
    callbacks->delete_properties.callback = OnDeleteProperties;
    callbacks->get_properties.callback = OnGetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    // Nonzero accepts the client.
    return 1;
  }
};

// Each failing step returns early with running_ false and the address empty, which Running reports
// to the test.
XSessionManager::XSessionManager() : protocol_(std::make_unique<Protocol>()) {
  protocol_->owner = this;
  IceSetIOErrorHandler(IgnoreIoError);
  // A client that died (the game's run ended or was killed) fails the
  // manager's next write; the signal's default would end the whole test.
  std::signal(SIGPIPE, SIG_IGN);
  char error[256] = "";
  if (!SmsInitialize("orrivel-test", "1.0", XSessionManagerCallbacks::NewClient, protocol_.get(), AnyHost,
                     int(sizeof error), error)) {
    return;
  }
  if (!IceListenForConnections(&protocol_->listenCount, &protocol_->listening, int(sizeof error), error)) return;
  // The local socket alone: nothing from outside the machine.
  for (int i = 0; i < protocol_->listenCount; ++i) {
    IceSetHostBasedAuthProc(protocol_->listening[i], AnyHost);
    char* name = IceGetListenConnectionString(protocol_->listening[i]);
    // The first local address wins; listeners of other transports are left unnamed.
    if (name != nullptr && std::strncmp(name, "local/", 6) == 0 && address_.empty()) address_ = name;
    std::free(name);
  }
  if (address_.empty()) return;
  // Set before the thread starts and not written again.
  running_ = true;
  serving_ = std::thread([this] { Serve(); });
}

// The stop flag is set under the mutex; Serve sees it at the top of its next round, after at most
// one 20 ms poll and the handling that follows.
XSessionManager::~XSessionManager() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (serving_.joinable()) serving_.join();
}

void XSessionManager::Serve() {
  for (;;) {
    // Requests are taken out under the lock and sent without it, so the test's threads can queue
    // more meanwhile.
    std::deque<Ask> asks;
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      std::swap(asks, asks_);
    }
    for (const Ask ask : asks) {
      // The batch stops here when no client is connected.
      if (protocol_->client == nullptr) break;
      // Die asks the client to end. The other kinds ask for a save of both kinds with no
      // interaction, with shutdown set only for SaveForShutdown.
      if (ask == Ask::Die) SmsDie(protocol_->client);
      else SmsSaveYourself(protocol_->client, SmSaveBoth, ask == Ask::SaveForShutdown, SmInteractStyleNone, False);
    }
    if (!asks.empty()) {
      std::lock_guard lock(mutex_);
      // Counted after they are sent; AskToSave waits on this count.
      asksSent_ += asks.size();
      changed_.notify_all();
    }
    // The poll set is built again each round, with the listening sockets first and the connection
    // last, so the connection's result is read from back().
    std::vector<pollfd> waiting;
    for (int i = 0; i < protocol_->listenCount; ++i)
      waiting.push_back({IceGetListenConnectionNumber(protocol_->listening[i]), POLLIN, 0});
    if (protocol_->connection != nullptr) waiting.push_back({IceConnectionNumber(protocol_->connection), POLLIN, 0});
    // The 20 ms limit means new requests and a stop are seen even when nothing arrives.
    if (::poll(waiting.data(), waiting.size(), 20) <= 0) continue;
    for (int i = 0; i < protocol_->listenCount; ++i) {
      // No second connection is accepted while one is held.
      if ((waiting[size_t(i)].revents & POLLIN) == 0 || protocol_->connection != nullptr) continue;
      IceAcceptStatus accepted;
      IceConn connection = IceAcceptConnection(protocol_->listening[i], &accepted);
      if (connection == nullptr) continue;
      IceConnectStatus status;
      // Drives the connection's setup until the library accepts or refuses it, blocking the loop
      // meanwhile.
      while ((status = IceConnectionStatus(connection)) == IceConnectPending) {
        if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) break;
      }
      if (status == IceConnectAccepted) protocol_->connection = connection;
      else IceCloseConnection(connection);
    }
    // POLLHUP counts too, so a client that went away is read, its failure found and the connection
    // closed.
    if (protocol_->connection != nullptr && (waiting.back().revents & (POLLIN | POLLHUP)) != 0) {
      Bool replied = False;
      const IceProcessMessagesStatus status = IceProcessMessages(protocol_->connection, nullptr, &replied);
      // Any failure ends the client: its state and connection go, and closed_ wakes Die.
      if (status != IceProcessMessagesSuccess) {
        if (protocol_->client != nullptr) SmsCleanUp(protocol_->client);
        protocol_->client = nullptr;
        IceSetShutdownNegotiation(protocol_->connection, False);
        IceCloseConnection(protocol_->connection);
        protocol_->connection = nullptr;
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
      }
    }
  }
}

#else

// Without the libraries, running_ stays false, so the waits below return false at once.
struct XSessionManager::Protocol {};
XSessionManager::XSessionManager() = default;
XSessionManager::~XSessionManager() = default;
void XSessionManager::Serve() {}

#endif

// False at once when nothing runs; otherwise waits until Register sets registered_.
bool XSessionManager::WaitForClient(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return running_ && changed_.wait_for(lock, limit, [&] { return registered_; });
}

// Refused without queueing when nothing runs, no client has registered or it has closed. Otherwise
// the request is queued, and the caller's test of the shared fields is checked under the mutex on
// each wake.
bool XSessionManager::AskAndWait(Ask ask, std::chrono::milliseconds limit, const std::function<bool()>& answered) {
  std::unique_lock lock(mutex_);
  if (!running_ || !registered_ || closed_) return false;
  asks_.push_back(ask);
  return changed_.wait_for(lock, limit, answered);
}

// The target counts the requests that will have gone out once this one has: with 2 sent and 1
// queued it is 2 + 1 + 1 = 4. The wait ends when asksSent_ reaches 4, because the queue goes out
// in order.
bool XSessionManager::AskToSave(bool shutdown, std::chrono::milliseconds limit) {
  size_t sentWithIt = 0;
  {
    std::lock_guard lock(mutex_);
    sentWithIt = asksSent_ + asks_.size() + 1;
  }
  return AskAndWait(shutdown ? Ask::SaveForShutdown : Ask::Checkpoint, limit,
                    [&] { return asksSent_ >= sentWithIt; });
}

// whenAnswered_ is set before the request is queued, so SaveDone finds it. The wait ends on any
// save finished after the count taken here.
bool XSessionManager::SaveYourself(bool shutdown, std::chrono::milliseconds limit,
                                   const std::function<void()>& whenAnswered) {
  int before = 0;
  {
    std::lock_guard lock(mutex_);
    before = savesDone_;
    whenAnswered_ = whenAnswered;
  }
  return AskAndWait(shutdown ? Ask::SaveForShutdown : Ask::Checkpoint, limit, [&] { return savesDone_ > before; });
}

// Ends when closed_ is set, either by Closed or by Serve seeing the connection fail.
bool XSessionManager::Die(std::chrono::milliseconds limit) {
  return AskAndWait(Ask::Die, limit, [&] { return closed_; });
}

// Register reads this, so it affects only clients that register after the call.
void XSessionManager::SaveWithRegistration(bool on) {
  std::lock_guard lock(mutex_);
  saveWithRegistration_ = on;
}

int XSessionManager::SavesDone() {
  std::lock_guard lock(mutex_);
  return savesDone_;
}

}  // namespace orrivel::test
