/*
 * Converts script argument cells into controls and fonts, and controls back into handles, for the
 * control natives. Lookups go through the host's handle table, using the factory and control host
 * that the process objects provide. When there are no process objects, the lookups answer null or
 * 0. Answer turns a create call's result code into the value a native returns.
 */
#include "natives/ScriptControlCells.h"

#include "display/DrawObjectManager.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameControlHost.h"
#include "natives/GameScriptHost.h"
#include "natives/ProcessObjects.h"
#include "scene/ControlFactory.h"
#include "script/NativeArgs.h"

namespace orrivel {

ControlFactory* ScriptControlCells::Factory() const {
  ProcessObjects* objects = GetProcessObjects();
  return objects != nullptr ? &objects->Controls() : nullptr;
}

GameControlHost* ScriptControlCells::ControlHost() const {
  ProcessObjects* objects = GetProcessObjects();
  return objects != nullptr ? &objects->ControlHost() : nullptr;
}

Control* ScriptControlCells::Find(uint32_t handle) const { return host_.FindControl(handle); }

Control* ScriptControlCells::ControlAt(NativeArgs& args, uint32_t i) const {
  const uint32_t handle = args.Cell(i);
  // A failed cell read skips the lookup and gives null.
  return args.Failed() ? nullptr : Find(handle);
}

uint32_t ScriptControlCells::HandleOf(Control* control) const {
  ControlFactory* factory = Factory();
  // With no process objects there is no factory, so the handle is 0.
  return factory != nullptr ? host_.ControlHandles().HandleOf(*factory, control) : 0;
}

uint32_t ScriptControlCells::Answer(int32_t code, Control* made) const {
  // A nonzero code passes through unchanged. On success, a control without a handle reports
  // kOutOfMemory rather than 0. For example, code 0 with handle 7 returns 7.
  if (code != 0) return uint32_t(code);
  const uint32_t handle = HandleOf(made);
  return handle != 0 ? handle : uint32_t(ControlFactory::kOutOfMemory);
}

void ScriptControlCells::Forget(Control* control) const { host_.ControlHandles().Forget(control); }

Font* ControlFontAt(NativeArgs& args, uint32_t i) {
  const uint32_t handle = args.Cell(i);
  const DrawObjectManager* objects = ScriptDisplayObjects();
  // Handle 0 names no font and is not looked up. A missing display object manager also gives null.
  return objects != nullptr && handle != 0 ? objects->GetFont(handle) : nullptr;
}

}  // namespace orrivel
