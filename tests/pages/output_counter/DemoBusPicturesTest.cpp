// Each output page on the demo bus after its first reads, saved as a picture to look at.
#include "OutputPagesFixture.h"

#include <QTabWidget>
#include <QWidget>

namespace aotest {
namespace {

class DemoBus : public OutputPages {
 protected:
  void SetUp() override {
    UseDemoBus();  // the bus file's modules, not the fixture's
    OutputPages::SetUp();
  }
};

TEST_F(DemoBus, EveryOutputPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
  };
  const Shown pages[] = {{k3631, 22, "QMR-3631"}, {k3357, 23, "QMR-3357"}, {k3928, 6, "QMR-3928"},
                         {k3353C, 100, "QMR-3353C"}, {k3353V, 101, "QMR-3353V"}, {k3201, 17, "QMR-3201"},
                         {k3905, 18, "QMR-3905"}, {k3981, 19, "QMR-3981"}, {k3926, 8, "QMR-3926"},
                         {k3765, 114, "QMR-3765"}, {k3870, 11, "QMR-3870"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.model);
    CBaseDlgClass* page = Open<CBaseDlgClass>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, s.model);
    page->show();
    kiv::test::processEvents();
    EXPECT_LE(page->sizeHint().width(), 1006 - 30) << "fits the page host";
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.model))));
    // The counter pages' second tab.
    if (auto* tabs = page->findChild<QTabWidget*>()) {
      tabs->setCurrentIndex(1);
      kiv::test::processEvents();
      EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1_tab1.png").arg(s.model))));
    }
  }
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace aotest
