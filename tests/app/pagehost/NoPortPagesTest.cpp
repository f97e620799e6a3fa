// Pages on a COM number that has no port: the page makes none of the children it makes once the
// port is found, tells it with the one box where its model does, and no button or combo of it
// takes input, so no handler calls the module (no failure row).
#include "app/PageFactory.h"
#include "dialogs/analog/COneTemplatePage.h"
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/family_bases/CAlarmAIPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/analog_in_1/CThermocouplePage.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/dio_older/COlderThreadDIDOPage.h"
#include "pages/dio_older/CQMR3758.h"
#include "pages/later_series/CQMR3549A.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace {

// The pages under test: by class, or by the base the class derives from.
const char* const kClasses[] = {"CQMR323BF", "CQMR3452N", "CQMR3549A", "CQMR3312", "CR6352I",   "CQMR3765", "CQMR3394",
                                "CQMR35642", "CQMR339D",  "CQMR3650N", "CQMR3877D", "CQMR3749", "CQMR3758"};
const char* KindOf(CBaseDlgClass* page, const kiv::pages::PageRow& row) {
  for (const char* name : kClasses)
    if (std::string(row.className) == name) return name;
  if (dynamic_cast<COlderThreadDIDOPage*>(page)) return "COlderThreadDIDOPage";
  if (dynamic_cast<CRegisterAIPage*>(page)) return "CRegisterAIPage";
  if (dynamic_cast<CAlarmAIPage*>(page)) return "CAlarmAIPage";
  if (dynamic_cast<CThermocouplePage*>(page)) return "CThermocouplePage";
  if (dynamic_cast<COneTemplatePage*>(page)) return "COneTemplatePage";
  if (dynamic_cast<CEightChannelAIPage*>(page)) return "CEightChannelAIPage";
  return nullptr;
}
constexpr int kKinds = int(std::size(kClasses)) + 6;

// The pages whose models tell a missing port with "未找到设备信息，操作无效。"; every other page opens
// empty without a box.
const std::set<std::string> kBoxed = {
    "CQMR3341",    "CQMR3342",    "CQMR3342Plus", "CQMR339D",    "CQMR3362N",   "CQMR3437",    "CQMR3449",
    "CQMR3449_30", "CQMR3457",    "CQMR3481",     "CQMR3481H",   "CQMR3575H",   "CQMR3577",    "CQMR3622",
    "CQMR3622D",   "CQMR3622F",   "CQMR3627",     "CQMR3672AC",  "CQMR3672DC",  "CQMR3769",    "CQMR3769C4",
    "CQMR3769G_4", "CQMR3769V4",  "CQMR3769_1",   "CQMR3874_2",  "CQMR3874_3",  "CQMR3908C1",  "CQMR3908HA",
    "CQMR3908HB",  "CQMR3908HD",  "CQMR3908HE",   "CQMR3908HF",  "CQMR3976",    "CQMR3977",    "CQMRE3721N"};
constexpr auto kNoPortText = "未找到设备信息，操作无效。";

class NoPortPages : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_modules.push_back({1, kiv::pages::PageTable().front().code, nullptr, {}});
    SimulatedPort::SetUp();
  }
  CBaseDlgClass* Make(const kiv::pages::PageRow& row) {
    CBaseDlgClass* page = kiv::pages::CreatorOf(row)(row, kCom + 1, 1);  // no port has this COM number
    page->SetContext(Context(), &row);
    page->Create(row.templateId, nullptr);
    m_pages.push_back(page);
    return page;
  }
};

// What a page makes once its port is found: its dialogs; the QMR-3549A also its safe-communication
// group (mode combo 2449) and tabs; the QMR-3549A, the recording input pages (QMR-3758D, QMR-3749D),
// the QMR-323BF and the thermocouple pages their recorder, the thermocouple pages also their waveform.
QStringList ChildrenMade(CBaseDlgClass* page) {
  const bool q3549A = dynamic_cast<CQMR3549A*>(page) != nullptr;
  const bool thermocouple = dynamic_cast<CThermocouplePage*>(page) != nullptr;
  const bool recorder = q3549A || thermocouple || dynamic_cast<CQMR3758*>(page) != nullptr ||
                        page->m_strModel == QLatin1String("QMR-323BF");
  QStringList made;
  if (q3549A && kiv::item(page, 2449)) made << QStringLiteral("safe-communication group");
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (dynamic_cast<QDialog*>(w)) made << QStringLiteral("dialog");
    if (q3549A && dynamic_cast<QTabWidget*>(w)) made << QStringLiteral("tabs");
    if (recorder && dynamic_cast<CSaveDataDlg_csv*>(w)) made << QStringLiteral("recorder");
    if (thermocouple && dynamic_cast<CDialogWaveForm*>(w)) made << QStringLiteral("waveform");
  }
  return made;
}

// Every page: with no port it makes no recorder panel (nothing could be recorded).
TEST_F(NoPortPages, MakeNoRecorderPanel) {
  QStringList making;
  for (const kiv::pages::PageRow& row : kiv::pages::PageTable()) {
    if (!row.built) continue;
    CBaseDlgClass* page = Make(row);
    const QList<QWidget*> children = page->findChildren<QWidget*>();
    if (std::any_of(children.begin(), children.end(), [](QWidget* w) { return dynamic_cast<CSaveDataDlg_csv*>(w); }))
      making << QString::fromUtf8(row.className);
    ClosePage(page);
  }
  making.removeDuplicates();
  EXPECT_EQ(making, QStringList{}) << making.join(QLatin1Char(' ')).toStdString();
}

TEST_F(NoPortPages, TheBoxComesWhereTheModelTellsAMissingPort) {
  for (const kiv::pages::PageRow& row : kiv::pages::PageTable()) {
    if (!row.built) continue;
    SCOPED_TRACE(row.className);
    m_boxes.clear();
    ClosePage(Make(row));
    const bool boxed = kBoxed.count(row.className) != 0;
    EXPECT_EQ(m_boxes.messages().count(QString::fromUtf8(kNoPortText)), boxed ? 1 : 0);
  }
}

TEST_F(NoPortPages, MakeNoChildrenAndHandleTheirControls) {
  // A window a control opens (a display-format dialog) is closed, so that nothing modal holds the test.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  closer.start(10);
  std::set<std::string> seen;
  for (const kiv::pages::PageRow& row : kiv::pages::PageTable()) {
    if (!row.built) continue;
    CBaseDlgClass* page = Make(row);
    const char* kind = KindOf(page, row);
    if (!kind) {
      ClosePage(page);
      continue;
    }
    SCOPED_TRACE(row.className);
    seen.insert(kind);
    EXPECT_EQ(ChildrenMade(page), QStringList{});
    // No control takes the user's input; what a handler would do then is not done either.
    EXPECT_FALSE(page->isEnabled());
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
      EXPECT_FALSE(button->isEnabled()) << kiv::controlId(button);
      if (kiv::test::click(page, kiv::controlId(button))) ADD_FAILURE() << kiv::controlId(button);
    }
    for (QComboBox* combo : page->findChildren<QComboBox*>()) EXPECT_FALSE(combo->isEnabled());
    kiv::test::processEvents();
    EXPECT_EQ(LogTexts(), QStringList{}) << "a handler called the module";
    ClearLog();
    ClosePage(page);
  }
  EXPECT_EQ(int(seen.size()), kKinds);  // every listed class or base has a built row
}

}  // namespace
