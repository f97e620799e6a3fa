// Every setter of a typed stored value, one table: a text that is not a number, an empty text, a
// number past the register and a negative one are refused with the box that names the range; no
// write reaches the module and no row is logged. A good value is written without a box. Enter in
// a page presses no button.
#include "app/PageFactory.h"
#include "dialogs/analog/CAIChannelSetDialog.h"
#include "dialogs/analog/CDialogSafeCommunicationSet.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/CCalibratel_Energy.h"
#include "pages/family_bases/CEnergyParam.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// One table drives one test: a row names an edit, the button that stores it, a good text and the
// box a bad text must raise. A row with a page code has its page made by the factory; a row with
// code 0 builds its own dialog. The fixture puts the simulated modules on the port, and a row's
// address picks the one it talks to. The test types, clicks, then compares the boxes, the write
// frames and the log. Frames and log rows from opening the window must be dropped first, or they
// would count against the first bad text.
const QString kRegisterBox = QStringLiteral("请输入0~65535范围内的整数");
const QString kShareBox = QStringLiteral("请输入0~655.35范围内的数值");

using kiv::test::IsWrite;

struct Setter {
  const char* name;
  uint32_t code;  // the page's factory row; 0: a dialog made by `dialog`
  int address;
  // Control numbers, looked up inside the row's own page or dialog.
  int edit, button;
  const char* good;
  QString box = kRegisterBox;
  // Must be set when `code` is 0, since the test then calls it; an empty std::function throws.
  std::function<std::unique_ptr<QWidget>(CQMR8642K_RS485*, int address)> dialog = {};
};

std::unique_ptr<QWidget> SafeCommunication(CQMR8642K_RS485* port, int address) {
  auto d = std::make_unique<CDialogSafeCommunicationSet>(address, 0x3905, port, QStringLiteral("QMR-3905"));
  d->OnInitDialog();
  // EXPECT rather than ASSERT, which needs a function returning void. Without the wait, read
  // frames and replies could still be arriving while the test types.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !d->IsReading(); }));  // its first reads
  return d;
}
std::unique_ptr<QWidget> ChannelSettings(CQMR8642K_RS485* port, int address) {
  auto d = std::make_unique<CAIChannelSetDialog>(nullptr, nullptr, address, port);
  // The test waits for the row's edit to hold text before it types, so the values are handed in
  // here.
  d->SetValues(0, 400, 50, 30, 6);
  return d;
}
std::unique_ptr<QWidget> EnergyShares(CQMR8642K_RS485* port, int address) {
  auto dialog = std::make_unique<CCalibratel_Energy>(port, address, QStringLiteral("QMR-3453"));
  dialog->OnBnClickedEnterCalibration();  // a share goes out only in calibration mode
  // Gives the edit some text, as the test's wait for a non-empty edit would otherwise run out.
  kiv::setItemText(dialog.get(), CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE, QStringLiteral("1"));  // typed, never read
  return dialog;
}
std::unique_ptr<QWidget> EnergyParams(CQMR8642K_RS485* port, int address) {
  const auto r = [](int v) { return kiv::ReadOf(uint16_t(v)); };
  // Static because the dialog is given its address and outlives this function; a local would leave
  // it dangling.
  static SEnergyRange range{r(220), r(5), r(100), r(1), r(2)};  // as the page read them
  return std::make_unique<CEnergyParam>(0x3453, port, QStringLiteral("QMR-3453"), address, &range);
}

// Addresses of page rows must match the fixture's module list. Dialog rows borrow the module at 1
// or 14, and the two NTC 3457 rows open the same module's page for different edits.
const Setter kSetters[] = {
    {"older DO 3401", 0x3401, 1, 1283, 2165, "120"},
    {"newer DI 3958N", 0xC79962BE, 2, 1283, 1351, "120"},
    {"newer DO 3806C", 0xC799612A, 3, 1283, 1351, "120"},
    {"DI/DO 3647C", 0xC799A84B, 4, 1283, 1351, "120"},
    {"linkage 3877D", 0xC7BBF3DB, 5, 1283, 1351, "120"},
    {"upload DI 3958", 0x3958, 6, 1283, 1362, "120"},
    {"mains 3170DA", 0x3170DA, 7, 1283, 1351, "120"},
    {"eight-channel 3639PA (register 514)", 0x2639A, 8, 1283, 1351, "120", kRegisterBox},
    {"eight-channel 3204S2 (named calls)", 0x320402, 9, 1283, 1351, "120", kRegisterBox},
    {"thermocouple 3374C", 0x3374C, 10, 1283, 1351, "120"},
    {"NTC 3457 safe time", 0xB937E4F6, 11, 1283, 1351, "120"},
    {"NTC 3457 B value", 0xB937E4F6, 11, 2571, 2570, "3950"},
    {"history 3362AC", 0x24083938, 12, 1283, 1351, "120"},
    {"one template 3449", 0x3449, 13, 1283, 1351, "120"},
    {"register 3457R (named calls)", 0x22244C65, 14, 1283, 1351, "120", kRegisterBox},
    {"register 3914 (holding 514)", 0xB937E4FF, 15, 1005, 1013, "120", kRegisterBox},
    {"register 3362P (watchdog calls)", 0xC79A71F6, 16, 1283, 1351, "120", kRegisterBox},
    {"safe-communication dialog", 0, 1, CDialogSafeCommunicationSet::IDC_TIME, CDialogSafeCommunicationSet::IDC_SET,
     "120", kRegisterBox, SafeCommunication},
    {"AI channel dialog safe time", 0, 14, CAIChannelSetDialog::IDC_WDG_TIME, CAIChannelSetDialog::IDC_SET_WDG_TIME,
     "120", kRegisterBox, ChannelSettings},
    {"AI channel dialog range", 0, 14, CAIChannelSetDialog::IDC_VOLTAGE, CAIChannelSetDialog::IDC_SET_VOLTAGE, "250",
     kRegisterBox, ChannelSettings},
    {"energy calibration share", 0, 1, CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE,
     CCalibratel_Energy::IDC_SET_VOLTAGE_FULL, "12.5", kShareBox, EnergyShares},
    {"energy parameters", 0, 1, CEnergyParam::IDC_VOLTAGE_RANGE, CEnergyParam::IDC_SET, "380", kRegisterBox,
     EnergyParams},
};

class StoredValueRefusal : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::test::AllCreators();
    const std::pair<int, uint32_t> modules[] = {
        {1, 0x3401},       {2, 0xC79962BE},  {3, 0xC799612A}, {4, 0xC799A84B},  {5, 0xC7BBF3DB},  {6, 0x3958},
        {7, 0x3170DA},     {8, 0x2639A},     {9, 0x320402},   {10, 0x3374C},    {11, 0xB937E4F6}, {12, 0x24083938},
        {13, 0x3449},      {14, 0x22244C65}, {15, 0xB937E4FF}, {16, 0xC79A71F6}};
    for (const auto& [address, code] : modules) m_modules.push_back({address, code, nullptr, {}});
    // Comes last, once the creators and the module list it works from are filled.
    SimulatedPort::SetUp();
  }
  // Taking the sent frames also empties them, so each call reports only the writes since the one
  // before.
  std::vector<QByteArray> Writes() {
    std::vector<QByteArray> writes;
    for (const QByteArray& f : SentFrames())
      if (IsWrite(f)) writes.push_back(f);
    return writes;
  }
};

TEST_F(StoredValueRefusal, EverySetterRefusesWhatTheModuleCannotHold) {
  for (const Setter& s : kSetters) {
    SCOPED_TRACE(s.name);
    // Owns the window of a code 0 row until the end of the pass; `w` only borrows it.
    std::unique_ptr<QWidget> dialog;
    QWidget* w = nullptr;
    if (s.code) {
      CBaseDlgClass* page = MakeBasePage(s.code, s.address);
      ASSERT_NE(page, nullptr);
      w = page;
    } else {
      dialog = s.dialog(m_port, s.address);
      w = dialog.get();
    }
    // The start-up reads (some on a worker) have shown what the module holds.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(w, s.edit).isEmpty(); }));
    kiv::test::processEvents();
    w->resize(w->sizeHint());
    // The row's index in the table, so "mains 3170DA" gives stored-value-6.png.
    const QString screen = QStringLiteral("stored-value-%1.png").arg(&s - kSetters);
    EXPECT_TRUE(kiv::test::grabToPng(w, kiv::test::screenFile(screen)));
    // Result dropped on purpose: this discards the frames sent while opening.
    Writes();
    ClearLog();
    if (s.code) {  // Enter in a page is inert: it presses no "设置"
      // A text the button would refuse with a box, so a count of 0 shows that Enter did not press
      // it.
      ASSERT_TRUE(kiv::setItemText(w, s.edit, QStringLiteral("abc")));
      ASSERT_TRUE(kiv::test::pressEnter(w, s.edit));
      EXPECT_EQ(m_boxes.count(), 0);
    }
    // 65536 is one past the register's 65535 and also above the 655.35 of the share row, so the
    // same four texts suit both boxes.
    for (const char* text : {"abc", "", "65536", "-1"}) {
      SCOPED_TRACE(text);
      m_boxes.clear();
      ASSERT_TRUE(kiv::setItemText(w, s.edit, QString::fromUtf8(text)));
      ASSERT_TRUE(kiv::test::click(w, s.button));
      // Comparing whole lists demands exactly one box, with this wording.
      EXPECT_EQ(m_boxes.messages(), QStringList{s.box});
      EXPECT_TRUE(Writes().empty());
      // The log is not cleared between texts, so a row logged by one text fails the later ones
      // too.
      EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
    }
    m_boxes.clear();
    // Tried last, because it does write and would disturb the checks above.
    ASSERT_TRUE(kiv::setItemText(w, s.edit, QString::fromUtf8(s.good)));
    ASSERT_TRUE(kiv::test::click(w, s.button));
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    EXPECT_FALSE(Writes().empty());
    // Pages are closed by hand, while a dialog goes with its unique_ptr.
    if (s.code) ClosePage(static_cast<CBaseDlgClass*>(w));
  }
}

}  // namespace
