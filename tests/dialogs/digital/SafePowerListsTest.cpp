// The safe and power-on lists against simulated modules: the whole-module byte calls of the
// QMR-339D-K/-A, the range calls of the others (whatever their channel count), the pictures'
// states, and the single-function list of the alarm branch.
#include "dialogs/digital/CDOSingleFunList.h"
#include "dialogs/digital/CDOSingleFunSet.h"
#include "dialogs/digital/CDO_SafeAndPower.h"
#include "dialogs/digital/CDlgDO_SafeAndPowerList.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/dialogs/digital/BatchListFixture.h"

namespace batchtest {
namespace {

using namespace kiv::batch;
using Body = kiv::digital::SafePowerBody;

constexpr int k339DA = 3, k339DK = 4, k3650 = 5;

class SafePowerLists : public BatchLists {
 protected:
  SafePowerLists() {
    m_modules = {{k339DA, 0x339DA, nullptr, "DO=6"}, {k339DK, 0x239D, nullptr, "DO=4"},
                 {k3650, 0xC8452CE0, nullptr, "AI=8\nDO=2"}};
  }
  static kiv::StatePicture* Picture(QWidget* row, int which) {
    return kiv::itemAs<kiv::StatePicture>(row, which == Body::kSafe ? Body::IDC_SAFE : Body::IDC_POWER);
  }
  static bool IsOn(QWidget* row, int which) { return Picture(row, which)->state() == kiv::PictureState::On; }
  static int Block(int which) { return which == Body::kSafe ? qmrmap::bDoSafe : qmrmap::bDoPowerOn; }
  static int32_t& Field(SDigitalChannelParam& r, int which) { return Body::Field(r, which); }

  std::array<SDigitalChannelParam, 8> m_records{};
};

TEST_F(SafePowerLists, AWholeModuleClickReadsAllFlipsItsOwnAndWritesAll) {
  struct Case {
    const char* model;
    int address, count, channel, which;
    const char* done;
  };
  const Case cases[] = {
      {"QMR-339D-A", k339DA, 6, 2, Body::kSafe, "设置DO安全值成功"},
      {"QMR-339D-K", k339DK, 4, 1, Body::kPower, "设置DO上电值成功"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ClearLog();
    m_records = {};
    SetValue(c.address, Block(c.which), 0, 1);  // the module's own state of another output stays
    auto* list = Make<CDlgDO_SafeAndPowerList>(m_records.data(), c.count, c.model, c.address);
    Requests();
    ASSERT_TRUE(kiv::test::click(list->Row(c.channel), c.which == Body::kSafe ? Body::IDC_SAFE : Body::IDC_POWER));
    const int first = qmrmap::blockAddr(Block(c.which), 0);
    EXPECT_EQ(Requests(), (std::vector<Request>{{3, first, 2 * c.count}, {16, first, 2 * c.count}}));
    for (int ch = 0; ch < c.count; ++ch) EXPECT_EQ(Value(c.address, Block(c.which), ch), ch == 0 || ch == c.channel ? 1u : 0u) << ch;
    EXPECT_EQ(Field(m_records[size_t(c.channel)], c.which), 1);
    EXPECT_EQ(Field(m_records[0], c.which), -1) << "only the clicked channel's record";
    EXPECT_TRUE(IsOn(list->Row(c.channel), c.which));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.done)});
    // Changed behind the list (the record still says 1): the click flips the byte it reads.
    SetValue(c.address, Block(c.which), c.channel, 0);
    ASSERT_TRUE(kiv::test::click(list->Row(c.channel), c.which == Body::kSafe ? Body::IDC_SAFE : Body::IDC_POWER));
    EXPECT_EQ(Value(c.address, Block(c.which), c.channel), 1u);
    EXPECT_EQ(Field(m_records[size_t(c.channel)], c.which), 1);
    EXPECT_TRUE(IsOn(list->Row(c.channel), c.which));
    m_lists.clear();
  }
}

// A row past the model's outputs asks for its own state too: the module refuses, the row logs
// the failure instead of a success for a state it never sent.
TEST_F(SafePowerLists, AWholeModuleRowPastTheModelsOutputsFailsAloud) {
  auto* list = Make<CDlgDO_SafeAndPowerList>(m_records.data(), 5, "QMR-339D-K", k339DK);
  ASSERT_TRUE(kiv::test::click(list->Row(4), Body::IDC_SAFE));
  EXPECT_EQ(LogTexts(), QStringList{"获取DO安全值失败"});
  EXPECT_EQ(m_records[4].nSafeValue, -1);
  EXPECT_EQ(Picture(list->Row(4), Body::kSafe)->state(), kiv::PictureState::Unknown);
}

TEST_F(SafePowerLists, AFailedWholeModuleSafeWriteSkipsThePowerOnWrite) {
  m_records[0].nSafeValue = m_records[0].nPowerOnValue = 1;
  auto* list = Make<CDlgDO_SafeAndPowerList>(m_records.data(), 6, "QMR-339D-A", k339DA);
  WithModule(k339DA, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<FailWritesAt>(qmrmap::blockAddr(qmrmap::bDoSafe, 0), qmrmap::kBlockStride));
  });
  ASSERT_TRUE(RunWorker(list, IDC_APPLY_ALL));
  EXPECT_EQ(LogTexts(), QStringList{"设置DO安全值失败"});
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(Value(k339DA, qmrmap::bDoPowerOn, ch), 0u) << ch;
  EXPECT_EQ(m_records[1].nPowerOnValue, -1);
  for (int id : {IDC_APPLY_ALL, IDC_GET_ALL, IDC_SET_ALL, IDC_IMPORT, IDC_EXPORT})
    EXPECT_TRUE(kiv::isItemEnabled(list, id)) << id;
}

// The range models get one call over channels 0..N-1 per value for any N (groups of 16 left
// modules below 16 channels without a call).
TEST_F(SafePowerLists, RangeModelsOfAnyChannelCountGetOneCallPerValue) {
  const int safe = qmrmap::blockAddr(qmrmap::bDoSafe, 0), power = qmrmap::blockAddr(qmrmap::bDoPowerOn, 0);
  const int32_t shown[4][2] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
  for (int ch = 0; ch < 4; ++ch) {
    m_records[size_t(ch)].nSafeValue = shown[ch][0];
    m_records[size_t(ch)].nPowerOnValue = shown[ch][1];
  }
  auto* list = Make<CDlgDO_SafeAndPowerList>(m_records.data(), 4);
  Requests();
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));  // the pictures' states
  EXPECT_EQ(Requests(), (std::vector<Request>{{16, safe, 8}, {16, power, 8}}));
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(k3387, qmrmap::bDoSafe, ch), uint32_t(shown[ch][0]));
    EXPECT_EQ(Value(k3387, qmrmap::bDoPowerOn, ch), uint32_t(shown[ch][1]));
    SetValue(k3387, qmrmap::bDoSafe, ch, 1 - shown[ch][0]);
  }
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(Requests(), (std::vector<Request>{{3, safe, 8}, {3, power, 8}}));
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(m_records[size_t(ch)].nSafeValue, 1 - shown[ch][0]) << ch;
    EXPECT_EQ(IsOn(list->Row(ch), Body::kSafe), shown[ch][0] == 0) << ch;
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(SafePowerLists, ASafeValueOfTwoShowsOffAndAClickWritesZero) {
  m_records[1].nSafeValue = 2;
  auto* list = Make<CDlgDO_SafeAndPowerList>(m_records.data(), 2);
  EXPECT_FALSE(IsOn(list->Row(1), Body::kSafe));
  SetValue(k3387, qmrmap::bDoSafe, 1, 7);
  Requests();
  ASSERT_TRUE(kiv::test::click(list->Row(1), Body::IDC_SAFE));
  EXPECT_EQ(Requests(), (std::vector<Request>{{16, qmrmap::blockAddr(qmrmap::bDoSafe, 1), 2}}));
  EXPECT_EQ(Value(k3387, qmrmap::bDoSafe, 1), 0u);
  EXPECT_EQ(m_records[1].nSafeValue, 0);
  EXPECT_FALSE(IsOn(list->Row(1), Body::kSafe));
  EXPECT_TRUE(LogTexts().isEmpty()) << "a range click logs only its failure";

  SetValue(k3387, qmrmap::bDoPowerOn, 0, 2);  // read back, a nonzero state shows on
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_TRUE(IsOn(list->Row(0), Body::kPower));
}

// A state never read is read before its click writes the other one; nothing is written when that
// read fails.
TEST_F(SafePowerLists, SingleFunctionRowsWriteTheirOwnChannelAndLogFailures) {
  m_records[0].nSafeValue = 0;  // read
  auto list = std::make_unique<CDOSingleFunList>(m_port, "QMR-3650N", k3650, 2, m_records.data(), nullptr);
  ASSERT_TRUE(list->Create(CDOSingleFunList::IDD, nullptr));
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_NE(kiv::item(list->Row(0), Body::IDC_SAFE_CAPTION), nullptr);
  EXPECT_EQ(kiv::item(list->Row(1), Body::IDC_SAFE_CAPTION), nullptr) << "captions in row 0 only";
  Requests();
  EXPECT_EQ(Picture(list->Row(1), Body::kPower)->state(), kiv::PictureState::Unknown);
  ASSERT_TRUE(kiv::test::click(list->Row(1), Body::IDC_POWER));
  EXPECT_EQ(Requests(), (std::vector<Request>{{3, qmrmap::blockAddr(qmrmap::bDoPowerOn, 1), 2},
                                              {16, qmrmap::blockAddr(qmrmap::bDoPowerOn, 1), 2}}));
  EXPECT_EQ(Value(k3650, qmrmap::bDoPowerOn, 1), 1u);
  EXPECT_EQ(m_records[1].nPowerOnValue, 1);
  EXPECT_TRUE(IsOn(list->Row(1), Body::kPower));

  SetSilent(k3650, true);
  ASSERT_TRUE(kiv::test::click(list->Row(0), Body::IDC_SAFE));
  EXPECT_EQ(LogTexts(), QStringList{"设置安全值失败"});
  EXPECT_EQ(LogModel("设置安全值失败"), "QMR-3650N");
  EXPECT_EQ(m_records[0].nSafeValue, 0);
  EXPECT_FALSE(IsOn(list->Row(0), Body::kSafe));
  ASSERT_TRUE(kiv::test::click(list->Row(1), Body::IDC_SAFE));
  EXPECT_EQ(LogTexts().last(), "获取安全值失败");
  EXPECT_EQ(m_records[1].nSafeValue, -1);
  EXPECT_EQ(Picture(list->Row(1), Body::kSafe)->state(), kiv::PictureState::Unknown);
}

// The parameter view makes a list as wide as itself: every row's pictures still stand under row 0's
// captions, side by side, in both lists that show them.
TEST_F(SafePowerLists, PicturesStandUnderTheirCaptionsInAWideList) {
  auto single = std::make_unique<CDOSingleFunList>(m_port, "QMR-3650N", k3650, 3, m_records.data(), nullptr);
  ASSERT_TRUE(single->Create(CDOSingleFunList::IDD, nullptr));
  auto* batch = Make<CDlgDO_SafeAndPowerList>(m_records.data(), 3);
  for (QWidget* list : {static_cast<QWidget*>(single.get()), static_cast<QWidget*>(batch)}) {
    list->resize(900, list->sizeHint().height());
    list->show();
    ASSERT_TRUE(kiv::test::waitUntil([list] { return list->isVisible(); }));
    QWidget* row0 = list == single.get() ? static_cast<QWidget*>(single->Row(0)) : batch->Row(0);
    for (int which : {Body::kSafe, Body::kPower}) {
      QWidget* caption = kiv::item(row0, which == Body::kSafe ? Body::IDC_SAFE_CAPTION : Body::IDC_POWER_CAPTION);
      ASSERT_NE(caption, nullptr);
      const QRect under(caption->mapTo(list, QPoint(0, 0)), caption->size());
      for (int ch = 0; ch < 3; ++ch) {
        QWidget* row = list == single.get() ? static_cast<QWidget*>(single->Row(ch)) : batch->Row(ch);
        const QWidget* picture = Picture(row, which);
        const int centre = picture->mapTo(list, picture->rect().center()).x();
        EXPECT_TRUE(centre >= under.left() && centre <= under.right())
            << "channel " << ch << " picture " << which << " at " << centre << ", caption " << under.left() << ".."
            << under.right();
        // Side by side within the row template's 100 dialog units, not spread over the view.
        EXPECT_LT(picture->mapTo(row, QPoint(picture->width(), 0)).x(), kiv::dluX(row->font(), 100)) << ch;
      }
    }
  }
}

TEST_F(SafePowerLists, Screen) {
  for (int ch : {1, 2, 4}) m_records[size_t(ch)].nSafeValue = 1;
  for (int ch : {0, 2, 5}) m_records[size_t(ch)].nPowerOnValue = 1;
  auto* list = Make<CDlgDO_SafeAndPowerList>(m_records.data(), 6, "QMR-339D-A", k339DA);
  list->show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile("do-safe-power-list.png")));
}

}  // namespace
}  // namespace batchtest
