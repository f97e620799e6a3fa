// The K/B dialog of the thermocouple pages against a simulated module: opened from the page on the
// page's records, the workers on one block of sixteen floats from 5200, the INI file of the rows,
// and the keys that close it or not.
#include "pages/analog_in_1/CQMR3444KB.h"

#include "dialogs/analog/CDlgKB.h"
#include "dialogs/analog/CDlgKBList.h"
#include "platform/Profile.h"
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"

#include <QFile>
#include <QTest>

using namespace tctest;
using namespace kiv::batch;

namespace {

// Checks the K/B dialog end to end by pressing its buttons and comparing the places that hold a
// channel's factors: the module's registers, the records the dialog was given and the texts of the
// rows. The fixture can fill registers and records with different numbers, so a check can tell
// where a value came from. Set, get and apply run in workers, so a test waits for the list to go
// idle before it checks their results. One test lets the page open the dialog modally; the others
// build it directly on m_records.
class KBDialog : public Thermocouple {
 protected:
  // Channel c: K 1.5 + c, B -0.25 c in the module.
  void SetModuleFactors() {
    // A channel takes four registers, two for the K float and two for the B float: channel 3 has K
    // 4.5 at offset 12 and B -0.75 at offset 14.
    for (int c = 0; c < 8; ++c) {
      SetRegisterFloat(kFw614, tc::kKBRegister + 4 * c, 1.5f + c);
      SetRegisterFloat(kFw614, tc::kKBRegister + 4 * c + 2, -0.25f * c);
    }
  }
  std::unique_ptr<CQMR3444KB> OpenDialog() {
    // These numbers differ from those of SetModuleFactors: channel 2 has K 4.0 here and 3.5 there,
    // so a value read back from the module can be recognised.
    for (int c = 0; c < 8; ++c) {
      m_records[size_t(c)].dwKnown = ~0u;  // as the page read them
      m_records[size_t(c)].fK = 2.0f + c;
      m_records[size_t(c)].fB = 0.5f;
    }
    auto dlg = std::make_unique<CQMR3444KB>(m_port, QStringLiteral("QMR-3444"), kFw614, 8, m_records.data(), 0);
    dlg->show();
    return dlg;
  }
  // Callers assert on the result, because registers, records and rows may still be changing while
  // a worker runs.
  static bool Idle(CQMR3444KB& dlg) { return kiv::test::waitUntil([&] { return !dlg.List().IsBusy(); }); }
  static QString RowText(CQMR3444KB& dlg, int ch, int id) { return kiv::itemText(dlg.List().Row(ch), id); }

  // The dialog works on this array through a bare pointer, so the array must outlive it; a test's
  // local dialog is gone before the fixture is destroyed.
  std::array<SAnalogChannelParam, 8> m_records{};
};

TEST_F(KBDialog, OpensOnThePageRecordsAndAppliesChannelZerosStoredFactorsToAll) {
  SetModuleFactors();
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  bool ran = false;
  // The handler has to be in place before the click that opens the dialog. Its checks count only
  // if it was called, which is what ran proves after the click.
  WhenModal<CQMR3444KB>([&](CQMR3444KB& dlg) {
    ran = true;
    CDlgKBList& list = dlg.List();
    ASSERT_EQ(list.RowCount(), 8);
    EXPECT_EQ(RowText(dlg, 3, CDlgKB::IDC_K), "4.50");
    EXPECT_EQ(RowText(dlg, 3, CDlgKB::IDC_B), "-0.75");
    ASSERT_TRUE(kiv::test::type(list.Row(0), CDlgKB::IDC_K, "9"));  // typed, not set
    ASSERT_TRUE(kiv::test::click(&list, IDC_APPLY_ALL));
    ASSERT_TRUE(Idle(dlg));
    for (int c = 0; c < 8; ++c) {
      SCOPED_TRACE(c);
      EXPECT_FLOAT_EQ(RegisterFloat(kFw614, tc::kKBRegister + 4 * c), 1.5f);
      EXPECT_FLOAT_EQ(RegisterFloat(kFw614, tc::kKBRegister + 4 * c + 2), 0.0f);
      EXPECT_FLOAT_EQ(page->ChannelRecord(c).fK, 1.5f);
    }
    EXPECT_EQ(RowText(dlg, 0, CDlgKB::IDC_K), "1.50");  // the rows show the records again
    for (int id : {IDC_APPLY_ALL, IDC_GET_ALL, IDC_SET_ALL, IDC_IMPORT, IDC_EXPORT})
      EXPECT_TRUE(kiv::isItemEnabled(&list, id)) << id;
  });
  ASSERT_TRUE(kiv::test::click(page, tc::kOffsetCal));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(KBDialog, SetAllWritesTheRowsAndGetAllReadsTheBlockBackFailuresLoggedUnderTheModel) {
  auto dlg = OpenDialog();
  CDlgKBList& list = dlg->List();
  ASSERT_TRUE(kiv::test::type(list.Row(6), CDlgKB::IDC_K, "3.125"));
  ASSERT_TRUE(kiv::test::click(&list, IDC_SET_ALL));
  ASSERT_TRUE(Idle(*dlg));
  EXPECT_FLOAT_EQ(RegisterFloat(kFw614, tc::kKBRegister + 4 * 6), 3.125f);
  EXPECT_FLOAT_EQ(RegisterFloat(kFw614, tc::kKBRegister + 4 * 7), 9.0f);
  EXPECT_FLOAT_EQ(m_records[6].fK, 3.125f);
  // The module now disagrees with the records: channel 2 was just set to K 4.0 and holds 3.5 from
  // here on, so 3.5 in the record can only come from the read.
  SetModuleFactors();
  ASSERT_TRUE(kiv::test::click(&list, IDC_GET_ALL));
  ASSERT_TRUE(Idle(*dlg));
  EXPECT_FLOAT_EQ(m_records[2].fK, 3.5f);
  EXPECT_EQ(RowText(*dlg, 2, CDlgKB::IDC_B), "-0.50");
  SetSilent(kFw614, true);
  ASSERT_TRUE(kiv::test::click(&list, IDC_GET_ALL));
  // This must be checked before waiting for idle: the read of the silent module is still pending
  // when the click returns.
  EXPECT_TRUE(list.IsBusy());
  EXPECT_TRUE(kiv::isItemEnabled(list.Row(4), CDlgKB::IDC_SET)) << "a row's own set stays usable while a worker runs";
  ASSERT_TRUE(Idle(*dlg));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取KB值失败")});
  EXPECT_EQ(LogModel(QStringLiteral("获取KB值失败")), "QMR-3444");
  EXPECT_FLOAT_EQ(m_records[2].fK, 3.5f);  // a failed read keeps the records
}

TEST_F(KBDialog, ExportReplacesTheFileWithTwoDecimalsAndImportFillsOnlyTheRows) {
  kiv::test::TempDir dir;
  const QString file = dir.file("kb.ini");
  {
    kiv::Profile old(file);
    ASSERT_TRUE(old.writeString("stale", "KValue", "1"));
  }
  auto dlg = OpenDialog();
  // Only the record changes, after the dialog was opened with K 3.0 for this channel, so the 1.24
  // found in the file shows that the export takes the records, rounded to two decimals.
  m_records[1].fK = 1.236f;
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(&dlg->List(), IDC_EXPORT));
  ASSERT_GE(m_boxes.requests().size(), 1);
  EXPECT_EQ(m_boxes.requests().front().file.fileName, "QMR-3444_AIConvertKB.ini");
  EXPECT_EQ(m_boxes.messages().back(), QStringLiteral("导出配置文件完成"));
  {
    const kiv::Profile ini(file);
    EXPECT_EQ(ini.getString("1", "KValue"), "1.24");
    EXPECT_EQ(ini.getString("7", "BValue"), "0.50");
    EXPECT_EQ(ini.getString("stale", "KValue"), "");  // deleted first
  }
  // The exported file has a section for row 5 with the very values that row shows; left in place,
  // it would make the check for a kept row prove nothing.
  ASSERT_TRUE(QFile::remove(file));
  {
    kiv::Profile ini(file);
    ASSERT_TRUE(ini.writeString("0", "KValue", "7.5"));
    ASSERT_TRUE(ini.writeString("0", "BValue", "-1"));
  }
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(&dlg->List(), IDC_IMPORT));
  EXPECT_EQ(m_boxes.messages().back(), QStringLiteral("导入配置文件完成"));
  EXPECT_EQ(RowText(*dlg, 0, CDlgKB::IDC_K), "7.50");
  EXPECT_EQ(RowText(*dlg, 0, CDlgKB::IDC_B), "-1.00");
  EXPECT_EQ(RowText(*dlg, 5, CDlgKB::IDC_K), "7.00");  // no section: the row is kept
  EXPECT_EQ(RowText(*dlg, 5, CDlgKB::IDC_B), "0.50");
  EXPECT_FLOAT_EQ(m_records[0].fK, 2.0f);  // neither records nor module
  // No test step has written factors to this module, so anything but zero would mean that the
  // import reached it.
  EXPECT_FLOAT_EQ(RegisterFloat(kFw614, tc::kKBRegister), 0.0f);
}

TEST_F(KBDialog, EnterClosesNothingAndEscClosesTheDialog) {
  auto dlg = OpenDialog();
  QWidget* edit = kiv::item(dlg->List().Row(2), CDlgKB::IDC_K);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(&dlg->List(), Qt::Key_Enter);
  // A close that was only posted by the key presses gets its chance here, before the dialog is
  // checked to be still visible.
  kiv::test::processEvents();
  EXPECT_TRUE(dlg->isVisible());
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !dlg->isVisible(); }));
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

}  // namespace
