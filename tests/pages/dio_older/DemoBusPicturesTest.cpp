// Each page on the demo bus, saved as a picture to look at.
#include "pages/dio_older/CQMR3170DA.h"
#include "pages/dio_older/CQMR3425.h"
#include "pages/dio_older/CQMR3758.h"
#include "pages/dio_older/CQMR3877D.h"
#include "platform/DialogBuilder.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"

using namespace diotest;

namespace {

class DemoBus : public OlderDio {
 protected:
  DemoBus() { m_demoBus = true; }
};

TEST_F(DemoBus, EveryPageReadsItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* name;
  };
  const Shown pages[] = {{0x3425, 12, "QMR-3425D"}, {0x3401, 13, "QMR-3401D"}, {0x3604, 14, "QMR-3604D"},
                         {0x3186, 15, "QMR-3186D"}, {0x3876, 16, "QMR-3876D"},
                         {0x3857, 60, "QMR-3857"},   {0x3163, 61, "QMR-3163D"}, {0x3811, 62, "QMR-3811D"},
                         {0x3116, 63, "QMR-3116D"},  {0x3187, 64, "QMR-3187D"}, {0x3170, 65, "QMR-3170"},
                         // Thread-read and paced pages.
                         {0x3170DA, 155, "QMR-3170DA"}, {0x3958, 156, "QMR-3958D"},
                         {0x3647, 157, "QMR-3647D"}, {0x3403, 158, "QMR-3403D"},
                         {0x3758, 159, "QMR-3758D"},
                         // DI and relay page, DI/DO linkage pages.
                         {0x3749, 195, "QMR-3749D"}, {0xC7BBF3DB, 196, "QMR-3877D"}, {0xC7BBF45E, 197, "QMR-3387D"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.name);
    CBaseDlgClass* page = MakePage(s.code, s.address);
    ASSERT_NE(page, nullptr);
    page->show();
    if (auto* di = dynamic_cast<CQMR3425*>(page)) {
      // One channel of each kind, then a few read cycles of the moving demo inputs.
      kiv::test::choose(di, CQMR3425::kModeComboIds[2], 1);
      kiv::test::click(di, CQMR3425::kStartIds[2]);
      kiv::test::choose(di, CQMR3425::kModeComboIds[4], 3);
      di->m_Timing.cyclePauseMs = 100;
      kiv::test::click(di, CQMR3425::kReadButtonId);
      EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(di, CQMR3425::kValueIds[0]) == "开"; }));
      kiv::test::click(di, CQMR3425::kReadButtonId);
    }
    if (auto* recording = dynamic_cast<CQMR3758*>(page)) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return recording->ParamsShown(); }));
    }
    if (auto* linkage = dynamic_cast<CQMR3877D*>(page)) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return linkage->ParamsRead(); }));
    }
    if (auto* mains = dynamic_cast<CQMR3170DA*>(page)) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return mains->FirstPassShown(); }));
    }
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, PngPath(QStringLiteral("demo_%1").arg(s.name))));
  }
  // Only the information rows of the pages that read their parameters in a pass of their own.
  QStringList rows = LogTexts();
  rows.removeAll(QStringLiteral("读取界面参数......"));
  rows.removeAll(QStringLiteral("停止读取界面参数......"));
  EXPECT_TRUE(rows.isEmpty()) << rows.join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
