// The one-template input pages on the demo bus, acquiring, saved as pictures to look at.
#include "tests/pages/analog_in_2/OneTemplateFixture.h"

using namespace onetest;

namespace {

class OneTemplateDemoBus : public OneTemplate {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp.
  OneTemplateDemoBus() { m_demoBus = true; }
};

TEST_F(OneTemplateDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  const Module pages[] = {{143, 0x3449}, {144, 0x36E8CD79}, {145, 0x38743}, {146, 0x3577},
                          {147, 0x3977}, {148, 0x38F5},     {149, 0x38742}};
  for (const Module& m : pages) {
    const QString name = QString::fromUtf8(kiv::pages::FindPageRow(m.code)->model);
    SCOPED_TRACE(name.toStdString());
    COneTemplatePage* page = Make(m.code, m.address);
    ASSERT_NE(page, nullptr);
    // Shorter than the 1000 a page is initialised with, so three displays come sooner.
    ASSERT_TRUE(Start(page, QStringLiteral("50")));
    // A timeout here fails the test but still lets the page be stopped, saved and closed.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    // Stop may leave events queued; they are handled before the picture is taken.
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(name))));
    ClosePage(page);
  }
  // Checked once after the loop, so a row logged by any page fails here.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
