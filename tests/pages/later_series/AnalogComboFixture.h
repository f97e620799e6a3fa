// The later-series fixture for the pages on the register-level input page: its module's plain
// holding registers, acquisition, and the rows of the recorder's files.
#pragma once

#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/RecorderFile.h"

#include <QTemporaryDir>

#include <cstring>

namespace later {

class AnalogPages : public LaterSeries {
 protected:
  void SetUp() override {
    LaterSeries::SetUp();
    ASSERT_TRUE(m_dir.isValid());
  }

  // The page, shown, once ready() holds (its parameters read).
  template <class Page>
  Page* OpenPage(uint32_t code, int address) {
    auto* page = MakePage<Page>(code, address);
    if (!page) return nullptr;
    page->show();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Ready(page); }));
    return page;
  }
  static bool Ready(CRegisterAIPage* page) { return page->ParamsRead(); }

  void SetHolding(int address, int reg, uint16_t value) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = value; });
  }
  void SetFloat(int address, int reg, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SetHolding(address, reg, uint16_t(bits));  // low-order register first
    SetHolding(address, reg + 1, uint16_t(bits >> 16));
  }
  // Acquisition on at a short interval; true once `more` readings were applied.
  static bool Acquire(CRegisterAIPage* page, int more = 1) {
    const int target = page->Readings() + more;
    if (!page->IsAcquiring()) {
      kiv::setItemText(page, kiv::register_ai::regids::kInterval, QStringLiteral("10"));
      kiv::test::click(page, kiv::register_ai::regids::kStart);
    }
    return kiv::test::waitUntil([&] { return page->Readings() >= target; });
  }
  // Recording into a fresh file; the path of its AI file.
  QString Record(CRegisterAIPage* page) {
    kiv::test::RecordTo(page->Recorder(), m_boxes, m_dir.filePath(QStringLiteral("rows%1.csv").arg(m_nFiles++)));
    return page->Recorder()->GetPath(CSaveFile::kAI);
  }
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  // The fields of the file's first data row.
  static QStringList FirstRow(const QString& path) {
    EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
    const QStringList lines = kiv::test::RecordedLines(path);
    return lines.size() < 2 ? QStringList() : Fields(lines[1]);
  }

  QTemporaryDir m_dir;
  int m_nFiles = 0;
};

}  // namespace later
