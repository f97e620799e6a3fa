/*
 * Turns a layout of title lists into the padded CSV header line and into its field count. Both
 * come from one walk, ForEachTitle, which hands each finished title to a callback, so the header
 * and the count agree for the same layout.
 */
#include "pages/family_bases/EnergyCsv.h"

#include "pages/base/CSaveDataDlg_csv.h"

namespace kiv::energy {

const char* const kThreePhaseTitles[10] = {
    "电流%s", "电压%s", "有功功率%s", "无功功率%s", "视在功率%s", "正向有功电度%s", "正向无功电度%s", "总电度%s", "功率因数%s", "信号频率%s",
};
const char* const kEnvironmentTitles[2] = {"环境温度", "环境湿度"};
const char* const kTotalTitles[7] = {
    "三相总有功功率", "三相总无功功率", "三相总视在功率", "三相总正向有功电度", "三相总正向无功电度", "三相总视在电度", "总功率因数",
};
// Reactive power stands before active power here, unlike in kThreePhaseTitles, so values recorded
// in one order must not go under the other's titles.
const char* const kLibraryTitles[10] = {
    "电流%s", "电压%s", "无功功率%s", "有功功率%s", "视在功率%s", "功率因数%s", "正向有功电度%s", "正向无功电度%s", "总电度%s", "信号频率%s",
};
const char* const kLongPhaseTitles[11] = {
    "电流%s", "电压%s", "线电压%s", "有功功率%s", "无功功率%s", "视在功率%s", "正向有功电度%s", "正向无功电度%s", "总电度%s", "功率因数%s", "信号频率%s",
};
const char* const kLongTotalTitles[7] = {
    "三相总有功功率", "三相总无功功率", "三相总视在功率", "三相总有功电度", "三相总无功电度", "三相总视在电度", "总功率因数",
};

namespace {

constexpr const char* kPhaseLetters[3] = {"A", "B", "C"};

template <class F>
void ForEachTitle(const SCsvLayout& layout, F&& f) {
  f(QStringLiteral("Time"));
  for (int p = 0; p < 3; ++p) {
    for (const char* title : layout.phaseTitles) f(QString::fromUtf8(title).replace(QLatin1String("%s"), QLatin1String(kPhaseLetters[p])));
    for (const char* title : layout.afterEachPhase) f(QString::fromUtf8(title));
    // These fields land between phase A's and phase B's, not at the end of the row. With 11 phase
    // titles, 2 after each phase and 7 here, the count is 1 + 3 * 13 + 7 = 47.
    if (p == 0)
      for (const char* title : layout.afterPhaseA) f(QString::fromUtf8(title));
  }
}

}  // namespace

QString BuildCsvHeader(const SCsvLayout& layout) {
  QString header;
  ForEachTitle(layout, [&](const QString& title) { header += PadCsvField(title); });
  return header;
}

int CsvFieldCount(const SCsvLayout& layout) {
  int n = 0;
  ForEachTitle(layout, [&](const QString&) { ++n; });
  return n;
}

QString BuildThreePhaseCsvHeader() { return BuildCsvHeader({.phaseTitles = kThreePhaseTitles}); }

}  // namespace kiv::energy
