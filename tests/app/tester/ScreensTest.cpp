// Renders the tester, the login and the factory dialog offscreen (for looking at them); the
// pictures go to the screens folder of the build.
#include "tests/app/tester/TesterFixture.h"

#include "app/CLogin.h"
#include "app/CSelfCmdTest.h"
#include "app/CShellFunctions.h"
#include "app/LineSettingsControls.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"

#include <QDir>

namespace {

using namespace tester_test;

// Each block puts one dialog on the stack, shows it, lets pending events run so that it is laid
// out and painted, and only then grabs it to a PNG. The dialog is destroyed at the end of its
// block, so the tester's open port and state are gone before the next picture.
QString ScreenPath(const char* name) {
  return kiv::test::screenFile(QLatin1String(name));
}

class ScreensTest : public TesterTest {};

TEST_F(ScreensTest, DialogsRender) {
  {
    CSelfCmdTest dlg;
    // Rows count from 0 and start at COM1, so row kCom - 1 selects port kCom.
    kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1);
    ASSERT_TRUE(kiv::test::click(&dlg, CSelfCmdTest::IDC_OPEN));
    kiv::test::type(&dlg, CSelfCmdTest::IDC_SEND_TEXT, QStringLiteral("01 03 00 00 00 0A"));
    kiv::setCheck(&dlg, CSelfCmdTest::IDC_ADD_CRC, kiv::BST_CHECKED);
    // Three sends give the history boxes several lines to show.
    for (int i = 0; i < 3; ++i) kiv::test::click(&dlg, CSelfCmdTest::IDC_HEX_SEND);
    kiv::test::click(&dlg, CSelfCmdTest::IDC_MAKE);
    dlg.show();
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(&dlg, ScreenPath("tester.png")));
    dlg.close();
  }
  {
    CShellFunctions dlg;
    dlg.show();
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(&dlg, ScreenPath("factory.png")));
    dlg.close();
  }
  {
    CLogin dlg;
    dlg.show();
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(&dlg, ScreenPath("login.png")));
    dlg.reject();
  }
}

}  // namespace
