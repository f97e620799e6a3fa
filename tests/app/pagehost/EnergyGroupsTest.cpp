// The meter pages of every energy family on the demo bus: their values sit in the groups the
// templates title, the phases in "A相当前值", "B相当前值", "C相当前值" from left to right; page start
// reads the energy precision and the transformer ratios in each page's own order.
#include "core/DeviceTypeCodes.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/energy_1/Pages.h"
#include "pages/energy_2/Pages.h"
#include "pages/energy_3/Pages.h"
#include "pages/base/ReadingState.h"
#include "protocol/CallMap.h"
#include "protocol/EnergyBlocks.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QGroupBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

class EnergyGroups : public kiv::test::SimulatedPort {
 protected:
  // The creator table and the demo bus are chosen before the base SetUp runs, so it starts with
  // both in place. The three family tables are joined because the cases below take models from
  // different families.
  void SetUp() override {
    for (auto table : {kiv::energy_1::PageCreators(), kiv::energy_2::PageCreators(), kiv::energy_3::PageCreators()})
      m_all.insert(m_all.end(), table.begin(), table.end());
    m_creators = m_all;
    UseDemoBus();
    SimulatedPort::SetUp();
  }
  std::vector<kiv::pages::PageCreatorEntry> m_all;
};

// The search goes through nested widgets too. Untitled boxes are skipped, but repeated titles stay
// in the list, so a caller can count how often one appears.
QStringList GroupTitles(QWidget* page) {
  QStringList titles;
  for (QGroupBox* box : page->findChildren<QGroupBox*>())
    if (!box->title().isEmpty()) titles << box->title();
  return titles;
}

TEST_F(EnergyGroups, EachMeterShowsItsValuesInTheTemplatesGroups) {
  struct Case {
    const char* model;
    int address;
    QStringList groups;  // besides the three phase groups
  };
  const Case cases[] = {
      {"QMR-3176NT", 217, {"线电压值", "三相总值", "温湿度"}},
      {"QMR-3386N", 242, {"线电压值", "三相总值", "不平衡度", "温湿度"}},
      {"QMR-3210H", 128, {"手动采集", "主动上传", "数据保存", "量程设置", "线电压值", "三相总值"}},
      {"QMR-3210NT", 113, {"线电压值", "三相总值"}},
      {"QMR-3828T", 125, {"线电压"}},
      {"QMR-3828N", 9, {"线电压"}},
      {"QMR-3275", 243, {"线电压值", "三相总值"}},
      {"QMR-3275D", 133, {"线电压值", "三相总值"}},
      {"QMR-3275NT", 46, {"线电压值", "三相总值", "温湿度"}},
      {"QMR-3783T", 135, {"线电压值", "三相总值", "温湿度"}},
  };
  const QStringList phases = {"A相当前值", "B相当前值", "C相当前值"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // The node text carries the address padded to three digits: address 9 with QMR-3828N gives
    // "地址：009 (QMR-3828N)".
    const DeviceTypeCode code = DeviceTypeCodeOfNode(QStringLiteral("地址：%1 (%2)").arg(c.address, 3, 10, QChar('0')).arg(c.model));
    CBaseDlgClass* page = MakePage(code, c.address);
    ASSERT_NE(page, nullptr);
    // Showing the page and running the event loop lets the layouts place the boxes; the x
    // positions compared below mean nothing before that.
    page->show();
    kiv::test::processEvents();
    const QStringList titles = GroupTitles(page);
    // A count of exactly 1 fails for a missing title and for a doubled one alike.
    for (const QString& title : phases + c.groups) EXPECT_EQ(titles.count(title), 1) << title.toStdString();
    for (const char* old : {"三相总和", "环境"}) EXPECT_FALSE(titles.contains(old)) << old;
    // Starts below zero so that a first phase box at x = 0 still passes the strict comparison.
    int left = -1;
    for (const QString& title : phases) {
      QGroupBox* box = nullptr;
      for (QGroupBox* b : page->findChildren<QGroupBox*>())
        if (b->title() == title) box = b;
      ASSERT_NE(box, nullptr);
      // Boxes may have different parents, so their own x values are not comparable; mapping to the
      // page gives all three one origin.
      const int x = box->mapTo(page, QPoint(0, 0)).x();
      EXPECT_GT(x, left) << title.toStdString() << " right of the phase before it";
      left = x;
    }
    ClosePage(page);
  }
}

// Position of the first request of the frame log that reads `first` with function 3, or -1.
int FirstRead(const std::vector<QByteArray>& frames, int first) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const QByteArray& f = frames[i];
    // Bytes 2 and 3 hold the start register, high byte first: 0x01 0x10 gives 272. The casts keep
    // bytes from 0x80 up from turning negative. A read that starts lower and merely spans the
    // register does not match.
    if (f.size() >= 6 && uint8_t(f[1]) == 3 && (uint8_t(f[2]) << 8 | uint8_t(f[3])) == first) return int(i);
  }
  return -1;
}

TEST_F(EnergyGroups, PageStartReadsThePrecisionAndTheRatiosInThePagesOrder) {
  struct Case {
    const char* model;
    int address;
    bool precisionFirst;
  };
  const Case cases[] = {
      {"QMR-3176NT", 217, true}, {"QMR-3210H", 128, true}, {"QMR-3210NT", 113, true},
      {"QMR-3176AT", 216, false}, {"QMR-3386N", 242, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const DeviceTypeCode code = DeviceTypeCodeOfNode(QStringLiteral("地址：%1 (%2)").arg(c.address, 3, 10, QChar('0')).arg(c.model));
    // FirstRead takes the earliest match, so frames left from the case before must not reach this
    // one's log.
    SentFrames();
    CBaseDlgClass* page = MakePage(code, c.address);
    ASSERT_NE(page, nullptr);
    // Both requests have to be in the log before their order can be judged.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    const std::vector<QByteArray> frames = SentFrames();
    const int precision = FirstRead(frames, qmrmap::scalarAddr(qmrmap::sEnergyPerLSB));
    const int ratio = FirstRead(frames, qmrenergy::kCtRatioReg);
    // A register not read gives -1, which would pass as "first" in the comparison below, so both
    // positions are checked beforehand.
    ASSERT_GE(precision, 0);
    ASSERT_GE(ratio, 0);
    // Comparing the two bools tests both orders: positions 0 and 2 give true, which fails a case
    // that expects the ratios first.
    EXPECT_EQ(precision < ratio, c.precisionFirst);
    ClosePage(page);
  }
}

// The single-phase energy module's temperature and humidity group.
TEST_F(EnergyGroups, TheEnergyModulesEnvironmentGroupIsTitled) {
  const DeviceTypeCode code = DeviceTypeCodeOfNode(QStringLiteral("地址：056 (QMR-3452NT)"));
  CBaseDlgClass* page = MakePage(code, 56);
  ASSERT_NE(page, nullptr);
  // Titles are there without showing the page; only positions need a layout.
  const QStringList titles = GroupTitles(page);
  EXPECT_EQ(titles.count("温湿度"), 1);
  EXPECT_FALSE(titles.contains("环境"));
}

}  // namespace
