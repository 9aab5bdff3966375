// The tests' own search for the program's windows on a virtual display:
// it must find a shown window while other windows come and go, as they do
// while a program starts or a window manager frames them; one search
// broken by a window gone mid-walk once failed a whole run.
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "WindowOnDisplay.h"
#include "XWindowChurn.h"

namespace orrivel {
namespace {

TEST(WindowOnDisplayTest, ASearchFindsTheShownWindowWhileOthersComeAndGo) {
  if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) GTEST_SKIP() << "no virtual display or xdotool";
  test::VirtualDisplay display;
  if (!display.Start("320x240x24")) GTEST_SKIP() << "the virtual display did not start";
  test::XWindowChurn churn(display.Name(), "PROGRAM");
  if (!churn.Running()) GTEST_SKIP() << "no X library";
  for (const char* search : {"--onlyvisible --name '^PROGRAM$'", "--sync --onlyvisible --name '^PROGRAM$'",
                             "--name '^PROGRAM$'"}) {
    SCOPED_TRACE(search);
    for (int round = 0; round < 10; ++round) {
      EXPECT_EQ(test::FindWindows(display.Name(), search).size(), 1u) << "round " << round;
    }
  }
  EXPECT_GT(churn.Churned(), 0) << "no window came and went meanwhile";
}

}  // namespace
}  // namespace orrivel
