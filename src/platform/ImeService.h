#pragma once
// The input method as a window sees it: an input context per window, its
// open state (the back end's text input for that window) and the text being
// composed. The back end (SDL's text-editing events) or a test feeds the
// composition; readers get it as CP932 with byte positions. What this system
// does not tell (conversion modes, clauses) answers as unknown; a test puts a
// service of its own in place to answer them.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Messages.h"

namespace orrivel::platform {

// The input method's messages and requests that only it and the window's
// default handling exchange.
constexpr uint32_t WM_IME_CONTROL = 0x0283;
constexpr uint32_t IMC_CLOSESTATUSWINDOW = 0x0021;
constexpr uint32_t IMC_OPENSTATUSWINDOW = 0x0022;
constexpr uint32_t IMN_CLOSESTATUSWINDOW = 0x0001;
// The input method's own windows that WM_IME_SETCONTEXT's lParam asks for
// (ISC_SHOW_SYSTEM_WINDOWS is all of them): the composition window, the
// guideline, and one candidate window for each of four lists.
constexpr uint32_t ISC_SHOWUICOMPOSITIONWINDOW = 0x80000000u;
constexpr uint32_t ISC_SHOWUIGUIDELINE = 0x40000000u;
constexpr uint32_t ISC_SHOWUIALLCANDIDATEWINDOW = 0x0000000Fu;
// What changed in a composition (WM_IME_COMPOSITION's lParam).
constexpr uint32_t GCS_COMPSTR = 0x0008;
constexpr uint32_t GCS_CURSORPOS = 0x0080;
constexpr uint32_t GCS_DELTASTART = 0x0100;

// The window thread writes a composition as the input method sends it while
// the thread that draws the game reads it: each side takes or leaves a whole
// composition under the service's lock, and a reader keeps its own copy.
class ImeService {
 public:
  // A composition as one reader takes it: the CP932 text, the cursor and
  // the first byte that changed with the last update, all of one moment.
  struct Composition {
    std::string text;  // CP932
    int32_t cursor = 0;
    int32_t deltaStart = 0;
  };

  virtual ~ImeService() = default;

  // A window's input context (0 when the window does not exist).
  uint32_t GetContext(WindowId window);
  void ReleaseContext(WindowId window, uint32_t context);

  bool SetOpenStatus(uint32_t context, bool open);
  virtual bool GetOpenStatus(uint32_t context);
  // Always false: conversion and sentence modes cannot be read here.
  virtual bool GetConversionStatus(uint32_t context, uint32_t* conversion, uint32_t* sentence);
  // The composition's clause table: the byte offset where each clause
  // starts, then the composition's length. Always false (and empty): the
  // window system does not tell how a composition is split.
  virtual bool GetCompositionClauses(uint32_t context, std::vector<uint32_t>& offsets);
  // Places the candidate list of the context's window at the point (client
  // coordinates). False without a context.
  bool SetCandidateWindow(uint32_t context, int32_t x, int32_t y);

  // The composition of a context: its CP932 text (empty when none), the
  // cursor and the first byte that changed with the last update. False
  // without a context.
  bool GetCompositionText(uint32_t context, std::string& text);
  // The whole composition of one moment (empty when none). False without
  // a context.
  bool GetComposition(uint32_t context, Composition& out);
  int32_t GetCompositionCursor(uint32_t context);
  int32_t GetCompositionDeltaStart(uint32_t context);

  // A new composition for a window: UTF-8 text with the cursor counted in
  // characters. Empty text ends (or cancels) the composition. The window
  // is told as its input method would tell it: WM_IME_STARTCOMPOSITION and
  // the candidate list opening (WM_IME_NOTIFY) when one starts,
  // WM_IME_COMPOSITION at each change, the list closing and
  // WM_IME_ENDCOMPOSITION when it ends (also when the input method closes).
  void SetComposition(WindowId window, std::string_view utf8, int32_t cursorChars);
  // Whether the input method's status window shows for a window. The
  // window's default handling opens and closes it on the input method's
  // notices, which the text input's switching on and off sends and which
  // a window may keep to itself.
  bool StatusWindowShown(WindowId window) const {
    std::lock_guard lock(mutex_);
    return statusShown_.count(window) != 0;
  }
  void ShowStatusWindow(WindowId window, bool shown);

  // Forgets every composition and status window (tests).
  void Reset() {
    std::lock_guard lock(mutex_);
    compositions_.clear();
    statusShown_.clear();
  }

 private:
  // Whether the window had a composition, which is now gone.
  bool EraseComposition(WindowId window);

  mutable std::mutex mutex_;
  std::map<WindowId, Composition> compositions_;
  std::set<WindowId> statusShown_;
};

// The input-method service of the process (the window system's unless
// replaced).
ImeService& Ime();
// Replaces the service; nullptr restores the window system's. Returns the
// old one.
ImeService* SetImeService(ImeService* service);

// Keeps a replacement service in place for a scope.
class ScopedImeService {
 public:
  explicit ScopedImeService(ImeService& service) : previous_(SetImeService(&service)) {}
  ~ScopedImeService() { SetImeService(previous_); }
  ScopedImeService(const ScopedImeService&) = delete;
  ScopedImeService& operator=(const ScopedImeService&) = delete;

 private:
  ImeService* previous_;
};

}  // namespace orrivel::platform
