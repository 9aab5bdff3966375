/*
 * Keeps one watch pointer per thread, so Set and Current never see another thread's watch.
 */
#include "base/NameLookupWatch.h"

namespace orrivel {
namespace {
thread_local NameLookupWatch* t_nameWatch = nullptr;
}  // namespace

void NameLookupWatch::Set(NameLookupWatch* watch) { t_nameWatch = watch; }
NameLookupWatch* NameLookupWatch::Current() { return t_nameWatch; }

}  // namespace orrivel
