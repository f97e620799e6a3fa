// Each classic meter page on the demo bus after a reading, saved as a picture to look at.
#include "ClassicMeterFixture.h"

namespace classictest {
namespace {

// Runs the inherited helpers, such as Page, Text and LogTexts, against the demo bus instead of the
// simulated modules that the other classic tests use.
class DemoBus : public ClassicMeters {
 protected:
  // The bus is chosen before the base SetUp runs; keep this order.
  void SetUp() override {
    UseDemoBus();  // the bus file's modules, not the fixture's
    ClassicMeters::SetUp();
  }
};

// Start and stop go through the real buttons and the page's own reading rather than manual ticks,
// so the page that reads on its own worker fits the same loop.
TEST_F(DemoBus, EveryClassicMeterPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* model;
    const char* png;
  };
  const Shown pages[] = {{k3275, 243, "QMR-3275", "QMR-3275"},
                         {k3885, 244, "QMR-3885", "QMR-3885"},
                         {k3808D, 245, "QMR-3808", "QMR-3808D"},
                         {k3828N, 9, "QMR-3828N", "QMR-3828N"},
                         {k3222N, 10, "QMR-3222N", "QMR-3222N"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.png);
    auto* page = static_cast<CClassicMeterPage*>(Page(s.code, s.address));
    // static_cast keeps a null pointer null, so this check has to come before the first use of
    // page.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, s.model);
    page->show();
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() > 0; }));
    // The stop button's id is taken from the page's model, which lets one loop serve all the
    // models.
    ASSERT_TRUE(kiv::test::click(page, page->Model().stopId));
    EXPECT_TRUE(Text(page, 1401).endsWith(" A"));
    kiv::test::processEvents();
    // Measured after the reading has filled the edits and pending events were served. The limit
    // comes to 1030 pixels.
    EXPECT_LE(page->sizeHint().width(), 1280 - 250) << "fits the host beside the port tree";
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.png))));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace classictest

namespace maptest {
namespace {

class DemoBusMap : public RegisterMapMeters {
 protected:
  void SetUp() override {
    UseDemoBus();
    RegisterMapMeters::SetUp();
  }
};

TEST_F(DemoBusMap, TheRegisterMapMeterAndItsPopUpsAreSaved) {
  CRegisterMapMeterPage* page = Open(k3275D, 133);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(Cycles(page, 1));
  Stop(page);
  EXPECT_EQ(Text(page, 1400), "230.00 V");
  kiv::test::processEvents();
  EXPECT_LE(page->sizeHint().width(), 960);
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3275D.png"))));
  // The pop-up does not block: the click returns with it still open, and serving events before the
  // grab lets it paint.
  CMeterAlarmDlg* alarm = Alarm(page);
  ASSERT_TRUE(kiv::test::click(page, CRegisterMapMeterPage::kAlarmSettings));
  kiv::test::processEvents();
  EXPECT_TRUE(alarm->isVisible());
  EXPECT_TRUE(kiv::test::grabToPng(alarm, kiv::test::screenFile(QStringLiteral("demo_QMR-3275D_alarm.png"))));
  CMeterRelayDlg* relay = Relay(page);
  ASSERT_TRUE(kiv::test::click(page, CRegisterMapMeterPage::kShowDo));
  kiv::test::processEvents();
  EXPECT_TRUE(relay->isVisible());
  EXPECT_TRUE(kiv::test::grabToPng(relay, kiv::test::screenFile(QStringLiteral("demo_QMR-3275D_relays.png"))));
  // Rows that report no failure are accepted here, unlike in the DemoBus test, which wants an
  // empty log.
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(DemoBusMap, TheOtherRegisterMapMetersAreSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* png;
    int residualId;  // 0: none
  };
  const Shown pages[] = {{0x7B20D5CC, 46, "QMR-3275NT", 0}, {0xC844A64B, 134, "QMR-3885N", 1216}, {0xC844A6D4, 135, "QMR-3783T", 1352}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.png);
    CRegisterMapMeterPage* page = Open(s.code, s.address);
    ASSERT_NE(page, nullptr);
    page->show();
    ASSERT_TRUE(Cycles(page, 1));
    Stop(page);
    EXPECT_EQ(Text(page, 1400), "230.00 V");
    // The code compared here is the QMR-3885N's: its temperature must be empty, while the other
    // two meters must show one.
    EXPECT_EQ(Text(page, kiv::energy::ids::kTemperature).isEmpty(), s.code == 0xC844A64B);
    if (s.residualId) {
      // Compared by its beginning because edit 1216 adds the unit mA while edit 1352 shows a bare
      // number.
      EXPECT_TRUE(Text(page, s.residualId).startsWith("30.0")) << Text(page, s.residualId).toStdString();
    }
    kiv::test::processEvents();
    EXPECT_LE(page->sizeHint().width(), 960);
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.png))));
  }
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
}  // namespace maptest
