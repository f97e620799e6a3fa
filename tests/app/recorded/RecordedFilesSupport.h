// What the recorded-file sweeps share: the viewer's engine opening a file, a page's start and stop
// buttons, the form of a header, and the files Tabulist refuses with what keeps it from reading them.
#pragma once

#include "pages/base/CSaveDataDlg_csv.h"
#include "tests/support/RecorderFile.h"
#include "tests/viewer/EngineTestSupport.h"
#include "viewer/TabulistEngine.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace kiv::test::recorded {


enum class Shown { Rows, Refused, NoRows };

struct Opened {
  Shown shown = Shown::NoRows;
  QString why;  // the first box, for the failure message
};

inline Opened OpenInViewer(const QString& path) {
  RecordingListener outcome;  // what the viewer's engine told about the file
  TabulistEngine engine(&outcome);
  Opened opened;
  if (!engine.startIndexing(path) || !engine.waitIdle(60000)) {
    opened.shown = Shown::Refused;
    opened.why = QStringLiteral("not indexed");
    return opened;
  }
  std::lock_guard lock(outcome.m);
  if (!outcome.boxes.isEmpty() || !outcome.logs.contains(QStringLiteral("完成操作.."))) {
    opened.shown = Shown::Refused;
    opened.why = outcome.boxes.value(0, outcome.logs.value(outcome.logs.size() - 1));
  } else {
    uint64_t rows = 0;
    for (const _FILE_SEGMENT_INFO& s : engine.segments()) rows += s.nRowCount;
    opened.shown = rows > 0 ? Shown::Rows : Shown::NoRows;
  }
  return opened;
}

// The buttons that start a page's acquisition, and those that end it.
inline const QSet<QString> kStartTexts = {QStringLiteral("开始读取"), QStringLiteral("开始采集"), QStringLiteral("开始")};
inline const QSet<QString> kStopTexts = {QStringLiteral("停止读取"), QStringLiteral("停止采集"), QStringLiteral("停止")};

// The page's recorder panels (the panel has no meta-object of its own: found by its type).
inline QList<CSaveDataDlg_csv*> Recorders(QWidget* page) {
  QList<CSaveDataDlg_csv*> recorders;
  for (QWidget* w : page->findChildren<QWidget*>())
    if (auto* r = dynamic_cast<CSaveDataDlg_csv*>(w)) recorders << r;
  return recorders;
}

inline void ClickAll(QWidget* page, const QSet<QString>& texts) {
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
    if (b->isEnabled() && texts.contains(b->text())) b->click();
}

// The data kind of a recorder's file: "_AI", "_AO", "_DI", "_DO", or "" for a single file. A file
// the recorder went on in beside the first (its time stamp, a count) is of the first one's kind.
inline std::string KindOf(const QString& fileName) {
  QString stem = fileName.section(QLatin1Char('.'), 0, 0);
  static const QRegularExpression stamp(QStringLiteral("_\\d{14}(_\\d+)?(?=(_[A-Z]{2})?$)"));
  stem.remove(stamp);
  const qsizetype bar = stem.lastIndexOf(QLatin1Char('_'));
  return bar < 0 ? std::string() : stem.mid(bar).toStdString();
}

// What in a header keeps the viewer from reading it: the first field is not "Time", more than 128
// channels, or a title with no number before "(" nor a number alone after its first two characters
// (the first such title).
inline QString FormOf(const QString& header) {
  QStringList fields = header.split(QLatin1Char(','));
  if (!fields.isEmpty() && fields.last().trimmed().isEmpty()) fields.removeLast();
  if (fields.isEmpty() || !header.startsWith(QLatin1Char('T')))
    return QStringLiteral("header ") + fields.value(0).trimmed();
  if (fields.size() > 129) return QStringLiteral("over 128 channels");
  static const QRegularExpression numberAlone(QStringLiteral("^..\\d+$"));
  for (int i = 1; i < fields.size(); ++i) {
    const QString title = fields[i].trimmed();
    if (title.indexOf(QLatin1Char('(')) <= 2 && !numberAlone.match(title).hasMatch()) return QStringLiteral("title ") + title;
  }
  return QStringLiteral("header read");
}

// The header of a recorded file: its first line that starts with "T", else its first line.
inline QString HeaderOf(const QString& path) {
  const QStringList lines = kiv::test::RecordedLines(path);
  for (const QString& line : lines)
    if (line.startsWith(QLatin1Char('T'))) return line;
  return lines.value(0);
}

// The files Tabulist refuses, by page class and data kind, with what keeps the viewer from reading
// them. Kiv writes them in the pages' own forms; the viewer reads only headers of a first field
// "Time" and titles "<two characters><number>(...)" or "<two characters><number>", at most 128 of them.
inline const std::map<std::string, std::string> kRefused = {
    {"CQMR3104M_AI", "header Date"},
    {"CQMR3142", "title AlarmSts0"},
    {"CQMR3176", "title 电流A"},
    {"CQMR3176N", "title 电流A"},
    {"CQMR3209", "title AI"},
    {"CQMR3210", "title 电流A"},
    {"CQMR3210A", "title 电流A"},
    {"CQMR3210CT", "title 电流A"},
    {"CQMR3210H", "header 时间"},
    {"CQMR3210HR", "header 时间"},
    {"CQMR3210HT", "header 时间"},
    {"CQMR3210N", "title 电流A"},
    {"CQMR3210TS", "title 电流A"},
    {"CQMR3222N", "header 时间"},
    {"CQMR323BF", "title CNT0"},
    {"CQMR3275", "title 电流A"},
    {"CQMR3275D", "title 报警状态A"},
    {"CQMR3275NT", "title 报警状态A"},
    {"CQMR3342Plus", "title 温度"},
    {"CQMR3362AC", "title HisMax0"},
    {"CQMR3362AV", "title HisMax0"},
    {"CQMR3362H_AI", "header Date"},
    {"CQMR3362L", "title HisMax0"},
    {"CQMR3362M", "title HisMax0"},
    {"CQMR3385", "title AI"},
    {"CQMR3386", "title 电流A"},
    {"CQMR3386A", "title 电流A"},
    {"CQMR3386N", "title 电流A"},
    {"CQMR3449B_AI", "header Date"},
    {"CQMR3452", "title 电压"},
    {"CQMR3485", "title 电流"},
    {"CQMR3485N", "title 电流(A)"},
    {"CQMR3636", "title AI"},
    {"CQMR3730", "title HisMax0"},
    {"CQMR3738", "title HisMax0"},
    {"CQMR3783", "title 电流A"},
    {"CQMR3783A", "title 电流A"},
    {"CQMR3783T", "title 电流A"},
    {"CQMR37BB_AI", "header Dete"},
    {"CQMR3808", "title 电流A"},
    {"CQMR3808D", "title 电流A"},
    {"CQMR3808E", "title 电流"},
    {"CQMR3828", "title 线电压A"},
    {"CQMR3828A", "title 电流A"},
    {"CQMR3828CX", "title 电流A"},
    {"CQMR3828N", "title 电流A"},
    {"CQMR3874", "title HisMax0"},
    {"CQMR3874A1", "title HisMax0"},
    {"CQMR3874A2", "title HisMax0"},
    {"CQMR3874A3", "title HisMax0"},
    {"CQMR3874A4", "title HisMax0"},
    {"CQMR3874A5", "title HisMax0"},
    {"CQMR3874A6", "title HisMax0"},
    {"CQMR3874V1", "title HisMax0"},
    {"CQMR3874V2", "title HisMax0"},
    {"CQMR3874V3", "title HisMax0"},
    {"CQMR3874V4", "title HisMax0"},
    {"CQMR3885", "title 电流A"},
    {"CQMR3885N", "title 电流A"},
    {"CQMR3885NT", "title 电流A"},
    {"CQMR3927", "title 电流"},
    {"CQMR3927A", "title 电流"},
    {"CQMR3927C", "title 电流(mA)"},
    {"CQMR3927N", "title 电流(A)"},
};

// Pages whose rows these start buttons do not bring (their acquisition starts otherwise): left out.
inline const std::set<std::string> kNotStarted = {"CQMR344E", "CQMR3452N", "CQMR3457R", "CQMR3518", "CQMR3574"};

}  // namespace kiv::test::recorded
