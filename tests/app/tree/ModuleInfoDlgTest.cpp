/*
 * Exercises the module information dialog: how it shows a module's identity, which operations it
 * offers per model, and what its modify, reboot and reset buttons do to a simulated module. A test
 * fills a device info record, builds the dialog from it and a COM number, and drives the controls
 * by their numeric ids. Tests that send something first open a port with OpenBus, because the
 * dialog is given just the COM number and the port has to be found among the open ones. Outcomes
 * are read from the recorded message boxes, the dialog result, the operation log and the module's
 * own answers.
 */
#include "TreeFixture.h"

#include "app/CErrorList.h"
#include "app/CModuleInfoDlg.h"
#include "platform/DialogBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tree_test {
namespace {

// A record as a module would report it. Baud index 3 is shown as 9600 bps and firmware 0x614 as
// V6.14; fields not set here stay zero, the series tag among them.
_QMR8642K_DEVICE_INFO Info(uint32_t type, uint32_t suffix, int address = 1, int format = 0) {
  _QMR8642K_DEVICE_INFO info{};
  info.nDeviceType = int32_t(type);
  info.nModelSuffix = int32_t(suffix);
  info.nFirmwareVersion = 0x614;
  info.nAddress = address;
  info.nBaudIndex = 3;
  info.nCommFormat = format;
  return info;
}

// Gives null when the id belongs to something other than a push button; the callers use the result
// unchecked, so a wrong id crashes the test instead of failing it.
QPushButton* Button(QWidget* dlg, int id) { return qobject_cast<QPushButton*>(kiv::item(dlg, id)); }

// Adds the opening of a port to the tree fixture, without going through a search.
class ModuleInfoDlgTest : public TreeTest {
 protected:
  // Port COMn open on a bus with the given modules.
  CQMR8642K_RS485* OpenBus(int com, std::initializer_list<SimModuleSpec> modules) {
    // The bus must be published under its number before the library opens that number below.
    AddPort(com, Bus(modules));
    auto* port = new CQMR8642K_RS485;
    port->m_nComPort = com;
    port->m_hDevice = QMR8642K_CreateDevice(com);
    EXPECT_NE(port->m_hDevice, -1);
    EXPECT_TRUE(QMR8642K_InitDevice(port->m_hDevice, 3, 8, 0, 0, 200, 0));
    // Listing the port is what lets FindPortByCom reach it, both for the dialog and for the checks
    // afterwards.
    EXPECT_TRUE(AppendPortObject(port));
    return port;
  }
};

// The suffix 0x4E20 is 'N' and a blank, and the blank stays in the model text. Format 1 selects
// "8E".
TEST_F(ModuleInfoDlgTest, ShowsTheModuleIdentity) {
  CModuleInfoDlg dlg(3, Info(0x3622, 0x4E20, 17, 1));
  EXPECT_EQ(kiv::itemText(&dlg, 1019), QStringLiteral("COM3"));
  EXPECT_EQ(kiv::itemText(&dlg, 1017), QStringLiteral("QMR-3622N "));
  EXPECT_EQ(kiv::itemText(&dlg, 1018), QStringLiteral("17"));
  EXPECT_EQ(kiv::itemText(&dlg, 1020), QStringLiteral("V6.14"));
  auto* baud = qobject_cast<QComboBox*>(kiv::item(&dlg, 1022));
  // The list must be complete before itemText(16), its last entry, means anything.
  ASSERT_EQ(baud->count(), 17);
  EXPECT_EQ(baud->currentText(), QStringLiteral("9600 bps"));
  EXPECT_EQ(baud->itemText(16), QStringLiteral("750 kbps"));
  EXPECT_EQ(qobject_cast<QComboBox*>(kiv::item(&dlg, 1003))->currentText(), QStringLiteral("8E"));
  EXPECT_TRUE(kiv::isChecked(&dlg, 1705));
  EXPECT_TRUE(kiv::item(&dlg, 1003)->isEnabled());
  dlg.show();
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "a fixed dialog: no resize border";
}

// The firmware is printed as hex digits, with the low byte kept at two places: 0xA0F becomes "A"
// and "0F".
TEST_F(ModuleInfoDlgTest, ReadingsOfTheFirmwareAndTheType) {
  _QMR8642K_DEVICE_INFO info = Info(0x339D, 0x2D4B);
  info.nFirmwareVersion = 0xA0F;
  CModuleInfoDlg dlg(1, info);
  EXPECT_EQ(dlg.m_strFirmware, QStringLiteral("VA.0F"));
  EXPECT_EQ(dlg.m_strType, QStringLiteral("QMR-339d-K"));  // shown in lower case
  EXPECT_EQ(dlg.m_strModel, QStringLiteral("QMR-339D-K"));
}

// The dialog replaces the text with 255 itself, which changes the field again; exactly one box may
// result, so the correction must not raise a second one.
TEST_F(ModuleInfoDlgTest, AddressAbove255IsRefusedWhileTyping) {
  CModuleInfoDlg dlg(3, Info(0x3425, 0x2020));
  auto* edit = qobject_cast<QLineEdit*>(kiv::item(&dlg, 1018));
  edit->setText("300");
  EXPECT_EQ(m_dialogs.messages(), QStringList{QStringLiteral("模块地址最大不能超过255")});
  EXPECT_EQ(edit->text(), QStringLiteral("255"));
  edit->setText("254");
  // The count is still that of the first box: 254 passes silently.
  EXPECT_EQ(m_dialogs.count(), 1);
}

// Which models offer reboot and factory reset, and which reboot through register 515.
TEST_F(ModuleInfoDlgTest, OperationsByModel) {
  // The expected flags for one model. The rows come in near pairs, such as 3769A and 3769B,
  // because a suffix alone can decide what is offered.
  struct Case {
    uint32_t type, suffix;
    bool reboot, reset, byRegister;
  };
  const Case cases[] = {
      {0x3184, 0x2020, true, true, false},
      {0x3769, 0x4120, true, true, false},
      {0x3769, 0x4220, false, false, false},  // 3769B
      {0x3342, 0x2B20, true, true, false},
      {0x339D, 0x2D4B, true, true, false},     // QMR-339D-K: upper-case text
      {0x3204, 0x5332, true, true, false},     // QMR-3204S2
      {0x3107, 0x4320, true, true, false},     // 3107C, code 0x22CF4BD4
      {0x3850, 0x4E20, true, true, false},     // QMR-3850N
      {0x3170, 0x4441, true, false, true},     // QMR-3170DA
      {0x3142, 0x2020, true, false, true},     // QMR-3142
      {0x3622, 0x2020, true, false, false},
      {0x3681, 0x4120, true, false, true},     // code 0x3681A
      {0x3876, 0x4141, true, false, true},     // code 0x237EBFA1
      {0x3679, 0x4220, true, false, true},     // code 0xC8CEE5BD
      {0x339D, 0x2020, true, false, false},
      {0x3905, 0x2020, true, false, true},
      {0x3681, 0x2020, false, false, true},    // plain 3681: no buttons
      {0x3425, 0x2020, false, false, false},
  };
  for (const Case& c : cases) {
    // The operations are worked out from the record alone, with neither a dialog nor a port.
    const auto ops = CModuleInfoDlg::OperationsOf(Info(c.type, c.suffix));
    SCOPED_TRACE(CModuleInfoDlg::ModelTextOf(Info(c.type, c.suffix)).toStdString());
    EXPECT_EQ(ops.reboot, c.reboot);
    EXPECT_EQ(ops.reset, c.reset);
    EXPECT_EQ(ops.rebootByRegister, c.byRegister);
  }
  // The 3622 allows reboot but not reset, so this one dialog shows that each flag reaches its own
  // button.
  CModuleInfoDlg dlg(1, Info(0x3622, 0x2020));
  EXPECT_TRUE(Button(&dlg, 1351)->isEnabled());
  EXPECT_FALSE(Button(&dlg, 1563)->isEnabled());
}

// Format 255 disables both format controls, and the same 255 has to go out again with the new
// address instead of whatever the disabled list shows.
TEST_F(ModuleInfoDlgTest, ModuleWithoutFormatSendsFormat255) {
  OpenBus(2, {{5, "0x3425", "", "CommFormat=255"}});
  CModuleInfoDlg dlg(2, Info(0x3425, 0x2020, 5, 255));
  EXPECT_FALSE(kiv::isChecked(&dlg, 1705));
  EXPECT_FALSE(kiv::item(&dlg, 1705)->isEnabled());
  EXPECT_FALSE(kiv::item(&dlg, 1003)->isEnabled());
  kiv::setItemText(&dlg, 1018, "6");
  Button(&dlg, 1021)->click();
  EXPECT_EQ(dlg.m_NewInfo.nCommFormat, 255);
  EXPECT_EQ(dlg.m_NewInfo.nAddress, 6);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(m_dialogs.messages(), QStringList{QStringLiteral("修改成功,请重新搜索模块!")});
  // The module answers at its new address now.
  _QMR8642K_DEVICE_INFO read{};
  EXPECT_TRUE(QMR8642K_GetDeviceInfo(FindPortByCom(2)->m_hDevice, 6, &read));
  // Silence at the old address proves that the module itself moved, and not just the record in the
  // dialog.
  EXPECT_FALSE(QMR8642K_GetDeviceInfo(FindPortByCom(2)->m_hDevice, 5, &read));
}

TEST_F(ModuleInfoDlgTest, ModifyRefusals) {
  // 3449S2 cannot go faster than 115.2 kbps.
  OpenBus(2, {{5, "0x3449", "S2"}});
  CModuleInfoDlg fast(2, Info(0x3449, 0x5332, 5));
  // Index 8 lies above the 115200 limit of this model; the refusal leaves the dialog open for
  // another choice.
  qobject_cast<QComboBox*>(kiv::item(&fast, 1022))->setCurrentIndex(8);
  Button(&fast, 1021)->click();
  EXPECT_EQ(m_dialogs.messages().value(0), QStringLiteral("本版卡不支持115200以上波特率"));
  EXPECT_NE(fast.result(), QDialog::Accepted);
  // No open port: nothing sent.
  CModuleInfoDlg closed(9, Info(0x3425, 0x2020, 5));
  Button(&closed, 1021)->click();
  EXPECT_EQ(m_dialogs.messages().value(1), QStringLiteral("Error：未查到此设备信息"));
  // A module that does not answer: a failure row, and the dialog closes.
  CErrorList log(m_doc.get());
  // The log has to exist before the click, or there would be nowhere to look for the failure row.
  log.OnInitialUpdate();
  CModuleInfoDlg silent(2, Info(0x3425, 0x2020, 77));
  Button(&silent, 1021)->click();
  // Rows are collected first and reach the table on a flush; without it the count below could
  // still be zero.
  log.FlushPending();
  ASSERT_EQ(log.RowCount(), 1);
  QStringList row;
  for (int column = 0; column < 4; ++column) row << log.ItemText(0, column);
  EXPECT_TRUE(row.contains(QStringLiteral("设置模块信息失败,请确认模块是否支持校验!!"))) << row.join('|').toStdString();
  EXPECT_EQ(silent.result(), QDialog::Accepted);
  EXPECT_EQ(m_doc->m_bCanDeleteModule, 1);
}

// An address no module answers at (0 is every module's) is refused with the range; the module
// keeps its address and the dialog stays open.
TEST_F(ModuleInfoDlgTest, AddressOutsideOneTo255IsRefused) {
  OpenBus(2, {{5, "0x3425", ""}});
  // Values above 255 are missing here because the field already corrects them while typing; these
  // four texts are caught when the modify button is pressed.
  for (const char* text : {"", "0", "abc", "-1"}) {
    SCOPED_TRACE(text);
    // Emptied in each round, so that the comparison with a list of one message holds every time.
    m_dialogs.clear();
    CModuleInfoDlg dlg(2, Info(0x3425, 0x2020, 5));
    kiv::setItemText(&dlg, 1018, QString::fromUtf8(text));
    Button(&dlg, 1021)->click();
    EXPECT_EQ(m_dialogs.messages(), QStringList{QStringLiteral("请输入1~255范围内的整数")});
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    _QMR8642K_DEVICE_INFO read{};
    EXPECT_TRUE(QMR8642K_GetDeviceInfo(FindPortByCom(2)->m_hDevice, 5, &read));
  }
}

// If the reboot used the edited 9 instead of 5, no module would answer and the failure message
// would come.
TEST_F(ModuleInfoDlgTest, RebootAndResetAtThePresentAddress) {
  OpenBus(2, {{5, "0x3622", ""}, {6, "0x3184", ""}});
  CModuleInfoDlg dlg(2, Info(0x3622, 0x2020, 5));
  kiv::setItemText(&dlg, 1018, "9");  // edited, not applied
  Button(&dlg, 1351)->click();
  EXPECT_EQ(m_dialogs.messages().value(0), QStringLiteral("设备重启成功，请重新搜索设备！"));
  // A second model is needed because the reset button of the 3622 is disabled, and click() on a
  // disabled button does nothing.
  CModuleInfoDlg reset(2, Info(0x3184, 0x2020, 6));
  Button(&reset, 1563)->click();
  EXPECT_EQ(m_dialogs.messages().value(1), QStringLiteral("设备恢复出厂设置成功，请重新搜索设备！"));
  // Nothing answers at address 40. The 3184 offers both operations, so both clicks really run and
  // each reports its own failure.
  CModuleInfoDlg absent(2, Info(0x3184, 0x2020, 40));
  Button(&absent, 1351)->click();
  Button(&absent, 1563)->click();
  EXPECT_EQ(m_dialogs.messages().value(2), QStringLiteral("设备重启失败，请确认问题！"));
  EXPECT_EQ(m_dialogs.messages().value(3), QStringLiteral("设备恢复出厂设置失败，请确认问题！"));
}

}  // namespace
}  // namespace tree_test
