// Each meter page on the demo bus after a reading, saved as a picture to look at.
#include "EnergyMeterFixture.h"

#include <QWidget>

namespace energytest {
namespace {

class DemoBus : public EnergyMeters {
 protected:
  void SetUp() override {
    UseDemoBus();  // the bus file's modules, not the fixture's
    EnergyMeters::SetUp();
  }
};

TEST_F(DemoBus, EveryMeterPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
    int voltageEdit;
    int stop = kiv::energy::ids::kStop;
    const char* unit = " V";  // the ratio pages show units beside their edits
  };
  const Shown pages[] = {{k3176, 216, "QMR-3176AT", 1400},
                         {k3176N, 217, "QMR-3176NT", 1400},
                         {k3452, 218, "QMR-3452", 1209},
                         {k3927, 240, "QMR-3927AT", 1209},
                         {k3485N, 241, "QMR-3485NT", 1209, kiv::energy::ids::kStop, ""},
                         {k3386N, 242, "QMR-3386N", 1400, 1216}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.model);
    CEnergyMeterPage* page = Page(s.code, s.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, s.model);
    page->show();
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 0; }));
    ASSERT_TRUE(kiv::test::click(page, s.stop));
    EXPECT_TRUE(Text(page, s.voltageEdit).endsWith(s.unit));
    EXPECT_FALSE(Text(page, s.voltageEdit).isEmpty());
    kiv::test::processEvents();
    EXPECT_LE(page->sizeHint().width(), 1280 - 250) << "fits the host beside the port tree";
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.model))));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace energytest
