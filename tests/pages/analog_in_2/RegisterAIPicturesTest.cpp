// The register-level input pages on the demo bus, acquiring, saved as pictures to look at.
#include "tests/pages/analog_in_2/RegisterAIFixture.h"

using namespace regtest;

namespace {

// The flag is set in the constructor because gtest runs that before SetUp, so it already stands
// when the set-up begins.
class RegisterAIDemoBus : public RegisterAI {
 protected:
  RegisterAIDemoBus() { m_demoBus = true; }
};

TEST_F(RegisterAIDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  for (const Module& m : kPages) {
    const QString name = QString::fromUtf8(kiv::pages::FindPageRow(m.code)->model);
    SCOPED_TRACE(name.toStdString());
    CRegisterAIPage* page = Open(m.code, m.demoAddress);
    ASSERT_NE(page, nullptr);
    page->resize(page->sizeHint().expandedTo(QSize(1100, 700)));
    // A failed assertion here ends the whole test, so later pages get no picture, while a failed
    // save below is noted and the loop goes on.
    ASSERT_TRUE(Acquire(page, 2, QStringLiteral("100")));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(name))));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace
