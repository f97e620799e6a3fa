// The four-input, one-DI, one-DO page on the family fixture: opening it, driving its tabs, its
// recorder and its simulated module.
#pragma once

#include "tests/pages/output_counter/OutputPagesFixture.h"

#include "dialogs/analog/CAIPanel.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/output_counter/CQMR3437.h"
#include "pages/output_counter/CQMR3437AI.h"
#include "pages/output_counter/CQMR3437DIO.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace aotest {

namespace io = kiv::output_counter::ids3437;
constexpr int kAddr = addr::k3437;

// Tests call OpenPage() or OpenDIO() first and hand the page, or one of its tabs, to the static
// helpers, which keep no state of their own. The fixture itself holds only the folder and the file
// counter for recordings.
class CombinedPage : public OutputPages {
 protected:
  void SetUp() override {
    OutputPages::SetUp();
    ASSERT_TRUE(m_dir.isValid());
  }
  // Returns null when the page did not open, so a test has to check the result before using it.
  CQMR3437* OpenPage() {
    CQMR3437* page = Open<CQMR3437>(k3437, kAddr);
    if (page) page->show();
    return page;
  }
  // Opens a page of its own at each call; a test that also needs the page calls OpenPage() and
  // takes DIOTab() from it.
  CQMR3437DIO* OpenDIO() {
    CQMR3437* page = OpenPage();
    return page ? page->DIOTab() : nullptr;
  }
  static kiv::StatePicture* Lamp(QWidget* tab, int id) { return kiv::itemAs<kiv::StatePicture>(tab, id); }
  static bool On(QWidget* tab, int id) { return kiv::isItemEnabled(tab, id); }
  static QString ValueText(COneTemplatePage* ai, int ch) {
    return kiv::itemText(ai->AIPanel(), CAIPanel::IDC_FIRST_VALUE + ch);
  }
  // The next refresh of the output poller (it reads the module after the call).
  static bool NextRefreshes(CQMR3437DIO* dio, int more = 2) {
    // The target is counted from now: at 7 refreshes the default waits for 9. A refresh already
    // under way may have read the module before the call, so one more would not prove a new read.
    const int target = dio->Refreshes() + more;
    return kiv::test::waitUntil([&] { return dio->Refreshes() >= target; });
  }
  static bool NextInputShows(CQMR3437DIO* dio, int more = 2) {
    const int target = dio->InputShows() + more;
    return kiv::test::waitUntil([&] { return dio->InputShows() >= target; });
  }
  static bool WaitReadings(COneTemplatePage* ai, int more) {
    const int target = ai->Readings() + more;
    return kiv::test::waitUntil([&] { return ai->Readings() >= target; });
  }
  // The interval is typed before the click, so that the start finds it in the edit.
  bool Start(COneTemplatePage* ai, const char* interval = "20") {
    kiv::setItemText(ai, ai->ModelRow().ids.interval, QString::fromLatin1(interval));
    return kiv::test::click(ai, ai->ModelRow().ids.start);
  }
  bool Stop(COneTemplatePage* ai) { return kiv::test::click(ai, ai->ModelRow().ids.stop); }
  // The path is queued before the browse button is clicked, because click() runs its handler at
  // once and the file box needs its answer by then. The number in the name keeps a second
  // recording in the same test off the first one's file.
  QString Record(COneTemplatePage* ai) {
    const QString path = m_dir.filePath(QStringLiteral("rows%1.csv").arg(m_nFiles++));
    m_boxes.answerPath(path);
    kiv::itemAs<QPushButton>(ai->Recorder(), IDC_SAVE_BROWSE)->click();
    kiv::itemAs<QCheckBox>(ai->Recorder(), IDC_SAVE_ENABLE)->click();
    return path;
  }
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    // A row ending in a comma splits into one empty field too many: "1, 2," gives three parts and
    // comes back as "1" and "2". Only one is dropped, so an empty field before it still counts as
    // a column.
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  // The private-block register of a per-channel value, for failing its writes.
  void FailWritesOf(int block) { FailWrites(kAddr, BlockRegister(block, 0), 2); }
  void SetInput(bool level) {
    WithModule(kAddr, [&](sim::SimModule&, sim::CallModule& c) {
      c.setInput(0, level, m_clock->now());
      return 0;
    });
  }

  // Deleted with the fixture, recordings included, so a test reads its file before it ends.
  QTemporaryDir m_dir;
  int m_nFiles = 0;
};

}  // namespace aotest
