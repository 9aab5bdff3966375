#pragma once
// The life of a layer action as the text-adventure frame drives it: made by
// name, set up on a timer list, kept in one of the caller's slots and
// stopped (the frame waits for it on its own pump). Actions are named by
// their timer-list handles; the caller's slot is a task pointer that the
// action clears itself (through its owner slot) when it ends or is stopped.
#include <cstdint>
#include <string_view>

#include "effect/LayerAction.h"

namespace orrivel {

class DcpManager;
class TimerList;

// The layer action a slot holds (slots are only ever filled by
// CreateLayerAction), or null.
inline LayerAction* ActionInSlot(TimedTask* slot) { return static_cast<LayerAction*>(slot); }

// Results of CreateLayerAction.
inline constexpr int kActionCreated = 0;
inline constexpr int kActionUnknown = 1;   // no action of that name, or no memory
inline constexpr int kActionSetupFailed = 2;
// The set-up applied the action's end state at once (no time to run): the
// action was released, nothing is listed, and the end state shows.
inline constexpr int kActionAppliedAtOnce = 3;

// Makes the action named (exactly, letter case included), drops its
// low-priority request when the game switched the mode off, and sets it up
// with the cells. On success the slot holds it and it holds the slot's
// address; an action the slot held before no longer writes into the slot.
// On failure, and when the set-up applied the end state at once, the slot
// keeps its value and the action is released.
int CreateLayerAction(DcpManager& registry, TimedTask** slot, std::string_view name, TimerList* timerList,
                      const ObjectArgument& target, const ObjectArguments& cells, bool lowPriorityOff);

// Stops the slot's action through the timer list (it is deleted at the
// list's next step) and clears the slot. False when the slot was empty.
bool StopLayerAction(TimerList& timerList, TimedTask** slot);

}  // namespace orrivel
