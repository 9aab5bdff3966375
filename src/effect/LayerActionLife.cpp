#include "effect/LayerActionLife.h"

#include "base/TimerList.h"
#include "resource/DcpManager.h"

namespace orrivel {
namespace {

// An action still pointing at the slot would clear it when it ends, wiping
// out whatever the slot holds by then.
void DetachFromSlot(TimedTask** slot) {
  if (*slot && (*slot)->OwnerSlot() == slot) (*slot)->SetOwnerSlot(nullptr);
}

}  // namespace

int CreateLayerAction(DcpManager& registry, TimedTask** slot, std::string_view name, TimerList* timerList,
                      const ObjectArgument& target, const ObjectArguments& cells, bool lowPriorityOff) {
  DcpObject* object = registry.CreateByName(name);
  if (!object) return kActionUnknown;
  // A plug-in object that is not a timed layer action cannot be listed.
  auto* action = dynamic_cast<LayerAction*>(object);
  if (!action) {
    object->Release();
    return kActionUnknown;
  }
  if (lowPriorityOff) action->DropLowPriorityRequest();
  // Set-ups answer -1 when they showed their end state at once.
  constexpr int32_t kShownAtOnce = -1;
  if (const int32_t setup = action->SetupV(timerList, target, cells); setup != 0) {
    object->Release();
    return setup == kShownAtOnce ? kActionAppliedAtOnce : kActionSetupFailed;
  }
  DetachFromSlot(slot);
  *slot = action;
  action->SetOwnerSlot(slot);
  return kActionCreated;
}

bool StopLayerAction(TimerList& timerList, TimedTask** slot) {
  if (!*slot) return false;
  timerList.Stop((*slot)->Handle());
  DetachFromSlot(slot);
  *slot = nullptr;
  return true;
}

}  // namespace orrivel
