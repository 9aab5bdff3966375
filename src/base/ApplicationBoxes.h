#pragma once
// The application's message boxes as a box service for the parts that only
// know the platform's (the text frame's own messages): each box goes
// through the application, so it is shown on the window thread in the
// modal state of every box, whichever thread asks for it.
#include "platform/MessageBox.h"

namespace orrivel {

class Application;

class ApplicationBoxes : public platform::MessageBoxService {
 public:
  explicit ApplicationBoxes(Application& app) : app_(app) {}
  // The request's buttons pick the application's box; an empty caption is
  // the title. IDOK, IDYES or IDNO, IDOK or IDCANCEL.
  int ShowMessageBox(const platform::MessageBoxRequest& request) override;

 private:
  Application& app_;
};

}  // namespace orrivel
