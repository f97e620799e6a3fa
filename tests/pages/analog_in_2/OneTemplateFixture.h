// One fixture for the one-template input pages: the simulated-port fixture with one module of every
// model (and two QMR-3449 variants), pages made from this family's creator table.
#pragma once

#include "dialogs/analog/COneTemplatePage.h"
#include "pages/analog_in_2/Pages.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace onetest {

namespace addr {
constexpr int k3449 = 1, k3449v20 = 2, k3449Unknown = 3, k3449v12 = 4, k3449_30 = 5, k3874_3 = 6, k3577 = 7,
              k3977 = 8, k38F5 = 9, k3874_2 = 10;
}

struct Module {
  int address;
  uint32_t code;
};
// Each page class once.
constexpr Module kPages[] = {{addr::k3449, 0x3449},    {addr::k3449_30, 0x36E8CD79}, {addr::k3874_3, 0x38743},
                             {addr::k3577, 0x3577},    {addr::k3977, 0x3977},        {addr::k38F5, 0x38F5},
                             {addr::k3874_2, 0x38742}};

// What a page shows of its model when made.
struct CaptionCase {
  int address;
  uint32_t code;
  const char* caption;
  const char* model;  // of the log, the AI panel and the recorder
  int ranges;
  const char* firstRange;
};

class OneTemplate : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::analog_in_2::PageCreators();
    if (m_demoBus) UseDemoBus();
    else AddModules();
    SimulatedPort::SetUp();
    ASSERT_TRUE(m_dir.isValid());
  }
  // The bus when not the demo bus.
  virtual void AddModules() {
    for (const Module& m : kPages) m_modules.push_back({.address = m.address, .code = m.code, .extra = {}});
    for (const auto& [address, suffix] : {std::pair{addr::k3449v20, "20"}, {addr::k3449Unknown, "ZZ"}, {addr::k3449v12, "12"}})
      m_modules.push_back({.address = address, .code = 0x3449, .variant = suffix, .extra = {}});
  }

  COneTemplatePage* Make(uint32_t code, int address) {
    auto* page = MakePage<COneTemplatePage>(code, address);
    if (page) page->show();  // the display follows only while the page is shown
    return page;
  }
  const kiv::one_template::SOneTemplateIds& Ids(COneTemplatePage* page) { return page->ModelRow().ids; }
  bool Start(COneTemplatePage* page, const QString& interval = QStringLiteral("20")) {
    kiv::setItemText(page, Ids(page).interval, interval);
    return kiv::test::click(page, Ids(page).start);
  }
  bool WaitReadings(COneTemplatePage* page, int more) {
    const int target = page->Readings() + more;
    return kiv::test::waitUntil([&] { return page->Readings() >= target; });
  }
  // The caption, and the first range combo of the AI panel: its rows and its first row.
  void ExpectCaptionAndRanges(COneTemplatePage* page, const char* caption, int ranges, const char* firstRange) {
    EXPECT_EQ(kiv::itemText(page, Ids(page).caption), QString::fromUtf8(caption));
    QComboBox* range = kiv::comboItem(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->count(), ranges);
    EXPECT_EQ(range->itemText(0), QString::fromUtf8(firstRange));
  }
  // A safe time the module does not take is logged under the page's model text.
  void ExpectSafeTimeFailureLogged(COneTemplatePage* page, int address, const char* model) {
    SetSilent(address, true);
    ASSERT_TRUE(kiv::test::click(page, Ids(page).setSafeTime));
    EXPECT_EQ(LogModel(QStringLiteral("设置安全通信时间失败")), QString::fromUtf8(model));
    SetSilent(address, false);
    ClearLog();
  }
  // The page of a row on a COM number that has no port object (made as the host makes it).
  COneTemplatePage* MakeWithoutPort(uint32_t code, int address) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
    const auto entry = std::find_if(m_creators.begin(), m_creators.end(), [&](const auto& e) {
      return row && std::strcmp(e.className, row->className) == 0;
    });
    if (entry == m_creators.end()) return nullptr;
    auto* page = static_cast<COneTemplatePage*>(entry->create(*row, kCom + 1, address));
    page->SetContext(Context(), row);
    page->Create(row->templateId, nullptr);
    return page;
  }
  static QString ValueText(COneTemplatePage* page, int ch) {
    return kiv::itemText(page->AIPanel(), CAIPanel::IDC_FIRST_VALUE + ch);
  }

  // Records the page's rows to a file of the test's folder (the recorder's browse and switch).
  QString Record(COneTemplatePage* page) {
    const QString path = m_dir.filePath(QStringLiteral("rows%1.csv").arg(m_nFiles++));
    m_boxes.answerPath(path);
    kiv::itemAs<QPushButton>(page->Recorder(), IDC_SAVE_BROWSE)->click();
    kiv::itemAs<QCheckBox>(page->Recorder(), IDC_SAVE_ENABLE)->click();
    return path;
  }
  // The fields of a CSV line, blanks trimmed.
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }

  bool m_demoBus = false;  // set by a derived fixture's constructor
  QTemporaryDir m_dir;
  int m_nFiles = 0;
};

}  // namespace onetest
