/*
 * Checks the dialog that sets how an analog input panel displays its channels: format, unit and
 * limits, for one channel or for all. The tests mostly drive it through one helper and then
 * compare the places that must agree: the dialog's controls, the record kept in the port's list
 * and the panel's own arrays. The record outlives the dialog, so a second dialog on the same panel
 * starts from what the first one applied. Refused input must leave record and panel as they were.
 */
#include "dialogs/analog/CDialogSelfUnit.h"

#include "dialogs/analog/CDialogAI.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "tests/dialogs/analog/AIPanelFixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <cfloat>
#include <string>

using namespace aitest;
using D = CDialogSelfUnit;

namespace {

class SelfUnit : public AIPanelTest {
 protected:
  void SetUp() override {
    AIPanelTest::SetUp();
    SetModuleRanges(addr::k3622, 13);
    m_ai = MakeAI(addr::k3622, 0x3622, 4, QStringLiteral("QMR-3622"));
  }
  // Channel row (4 = "All"), format row, the three edits, then "应用"; posts are delivered.
  static void Apply(D& d, int channel, int format, const char* unit, const char* max, const char* min) {
    kiv::setComboSelection(kiv::comboItem(&d, D::IDC_CHANNEL), channel);
    // The selection handlers are called by hand after each change of a combo. The channel comes
    // first because its handler fills the format and the edits from that channel's settings, and
    // would overwrite whatever was entered before it.
    d.OnChannelSelChange();
    kiv::setComboSelection(kiv::comboItem(&d, D::IDC_FORMAT), format);
    d.OnFormatSelChange();
    kiv::setItemText(&d, D::IDC_UNIT, QString::fromUtf8(unit));
    kiv::setItemText(&d, D::IDC_MAX, QString::fromLatin1(max));
    kiv::setItemText(&d, D::IDC_MIN, QString::fromLatin1(min));
    d.OnBnClickedApply();
    kiv::test::processEvents();
  }
  CDialogAI* m_ai = nullptr;
};

TEST_F(SelfUnit, AllThenOneChannelClearsTheFlagAndAReopenShowsChannelZero) {
  {
    D d(m_ai, 4, QString());
    Apply(d, 4, 2, "mV", "100", "0");
    EXPECT_EQ(d.Record().bAllChannels, 1);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(m_ai->m_nShowType[size_t(n)], 2) << n;
      EXPECT_EQ(m_ai->m_strUnit[size_t(n)], QStringLiteral("mV"));
      EXPECT_EQ(m_ai->m_fMax[size_t(n)], 100.0f);
    }
    // Setting one channel alone clears the "All" flag and must not touch its neighbours. It also
    // makes channel 2 differ from the rest, which the "All" check at the end relies on.
    Apply(d, 2, 2, "V", "10", "0");
    EXPECT_EQ(d.Record().bAllChannels, 0);
    EXPECT_EQ(m_ai->m_strUnit[2], QStringLiteral("V"));
    EXPECT_EQ(m_ai->m_strUnit[1], QStringLiteral("mV"));
  }
  // The second dialog finds the module's record instead of adding another. As the flag is cleared
  // it opens on channel 0 and not on row 4, and channel 0 still holds the 100 mV of the first
  // apply.
  D again(m_ai, 4, QString());
  EXPECT_EQ(m_port->m_DataUnitList.size(), 1u);  // one record per module
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&again, D::IDC_CHANNEL)), 0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&again, D::IDC_FORMAT)), 2);
  EXPECT_EQ(kiv::itemText(&again, D::IDC_MAX), QStringLiteral("100.00"));
  EXPECT_EQ(kiv::itemText(&again, D::IDC_UNIT), QStringLiteral("mV"));
  // "All" over differing channels: engineering unit, nothing to edit.
  kiv::setComboSelection(kiv::comboItem(&again, D::IDC_CHANNEL), 4);
  again.OnChannelSelChange();
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&again, D::IDC_FORMAT)), 0);
  EXPECT_FALSE(kiv::isItemEnabled(&again, D::IDC_MAX));
  EXPECT_EQ(kiv::itemText(&again, D::IDC_MAX), QString());
}

// With nothing applied before, the dialog opens on "All", which is row 4 because it follows
// channels 0 to 3. An empty model name offers all three formats.
TEST_F(SelfUnit, NewRecordStartsEveryEntryAsEngineeringUnit) {
  D d(m_ai, 4, QString());
  const _DATA_UNIT& r = d.Record();
  EXPECT_EQ(r.nAddress, addr::k3622);
  EXPECT_EQ(r.bAllChannels, 1);
  for (int n = 0; n < kDataUnitChannels; ++n) {
    EXPECT_EQ(r.Channels[n].nChannel, n);
    EXPECT_EQ(r.Channels[n].nFormat, 0);
  }
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&d, D::IDC_CHANNEL)), 4);
  EXPECT_EQ(kiv::comboItem(&d, D::IDC_FORMAT)->count(), 3);
}

// The limits are checked before anything is stored, so 5 and 6 change neither the panel nor the
// record. Equal limits of 5 and 5 pass: the rule is minimum not above maximum.
TEST_F(SelfUnit, MinimumAboveMaximumIsRefusedEqualLimitsPass) {
  D d(m_ai, 4, QString());
  Apply(d, 1, 2, "mV", "5", "6");
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("设置的最大、最小值不合规范，请重试。")});
  EXPECT_EQ(m_ai->m_nShowType[1], 0);
  EXPECT_EQ(d.Record().Channels[1].nFormat, 0);
  Apply(d, 1, 2, "mV", "5", "5");
  EXPECT_EQ(m_ai->m_nShowType[1], 2);
  EXPECT_EQ(m_ai->m_bCustom[1], 1);
}

// A custom scale that is no number (or past a float) is refused with the limits' own box and
// nothing is taken or posted; a good one is taken as typed, as a double; the other formats leave
// the edits empty and take 0, 0.
TEST_F(SelfUnit, ACustomScaleThatIsNoNumberIsRefusedAndAGoodOneIsTakenAsTyped) {
  // Text after a leading number is ignored, so "7mV" is 7, while "abc" and an empty text give no
  // number at all. 1e39 fits a double but is past the largest float, about 3.4e38.
  struct Case {
    int format;
    const char* max;
    const char* min;
    bool refused;
    double takenMax;
  };
  const Case cases[] = {{2, "abc", "-3", true, 0},      {2, "10", "", true, 0},      {2, "1e39", "0", true, 0},
                        {2, "+25.5", "-3", false, 25.5}, {2, "7mV", "0", false, 7}, {2, "99.99", "0", false, 99.99},
                        {1, "", "", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.max) + " / " + c.min);
    D d(m_ai, 4, QString());
    // Record and panel are shared by all cases. Without this reset a refused case could find
    // format 2 left by an earlier one, and the checks for 0 would fail.
    Apply(d, 1, 0, "", "", "");  // channel 1 back to the engineering unit
    m_boxes.clear();
    Apply(d, 1, c.format, "mV", c.max, c.min);
    if (c.refused) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("设置的最大、最小值不合规范，请重试。")});
      EXPECT_EQ(m_ai->m_nShowType[1], 0);
      EXPECT_EQ(d.Record().Channels[1].nFormat, 0);
      continue;
    }
    EXPECT_TRUE(m_boxes.messages().isEmpty());
    EXPECT_EQ(m_ai->m_nShowType[1], c.format);
    // 99.99 is the case that tells them apart: passed through a float it becomes about 99.989998,
    // and this exact comparison would fail.
    EXPECT_EQ(d.Record().Channels[1].dMax, c.takenMax) << "the record's double, not a float's";
    if (c.format == 2) {
      EXPECT_EQ(m_ai->m_fMax[1], float(c.takenMax));
    }
  }
}

// The model name decides the number of formats, since the panel is the same one as in the other
// tests. The entry left out is row 2, the custom scale.
TEST_F(SelfUnit, ModelsWithoutCustomScaleOfferTwoFormats) {
  for (const char* model : {"QMR-3622F", "QMR-3850M", "QMR-3850N"}) {
    SCOPED_TRACE(model);
    D d(m_ai, 8, QString::fromLatin1(model));
    EXPECT_EQ(kiv::comboItem(&d, D::IDC_FORMAT)->count(), 2);
  }
}

TEST_F(SelfUnit, Screen) {
  D d(m_ai, 4, QString());
  Apply(d, 0, 2, "mV", "100", "0");
  d.show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(&d, kiv::test::screenFile(QStringLiteral("ai-display-format.png"))));
}

}  // namespace
