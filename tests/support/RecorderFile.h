// What a page's recorder panel wrote: switching it on into a file, its lines, expected fields.
#pragma once

#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "tests/support/DialogHook.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace kiv::test {

// Records the panel's rows to path (its browse and switch; the hook answers the file dialog).
inline void RecordTo(CSaveDataDlg_csv* recorder, kiv::DialogHook& boxes, const QString& path) {
  boxes.answerPath(path);
  kiv::itemAs<QPushButton>(recorder, IDC_SAVE_BROWSE)->click();
  kiv::itemAs<QCheckBox>(recorder, IDC_SAVE_ENABLE)->click();
}

// The file's lines, decoded from CP936, without line ends.
inline QStringList RecordedLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = kiv::codepage::fromCp936(f.readAll());
  text.remove(QLatin1Char('\r'));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The padded CSV fields of these texts, as one line holds them.
inline QString CsvFields(std::initializer_list<const char*> texts) {
  QString line;
  for (const char* t : texts) line += PadCsvField(QString::fromUtf8(t));
  return line;
}

}  // namespace kiv::test
