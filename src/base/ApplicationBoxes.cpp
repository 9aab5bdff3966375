/*
 * Turns a platform box request into the matching application box and maps the answer back to the
 * platform's button codes.
 */
#include "base/ApplicationBoxes.h"

#include "base/Application.h"

namespace orrivel {

int ApplicationBoxes::ShowMessageBox(const platform::MessageBoxRequest& request) {
  // The icon kinds of the application are the platform's icon numbers.
  const auto icon = uint8_t(request.icon);
  // An empty caption is passed as null rather than as an empty string.
  const char* caption = request.caption.empty() ? nullptr : request.caption.c_str();
  switch (request.buttons) {
    case platform::MessageBoxButtons::YesNo:
      return app_.AskYesNo(request.text, icon, request.owner, caption) ? platform::IDYES : platform::IDNO;
    case platform::MessageBoxButtons::OkCancel:
      return app_.AskOkCancel(request.text, icon, request.owner, caption) ? platform::IDOK : platform::IDCANCEL;
    case platform::MessageBoxButtons::Ok:
      break;
  }
  // Ok, and any value outside the switch, shows the plain box, which always answers IDOK.
  app_.ShowMessageBox(request.text, icon, request.owner, caption);
  return platform::IDOK;
}

}  // namespace orrivel
