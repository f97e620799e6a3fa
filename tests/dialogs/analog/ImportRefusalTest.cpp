// Every list of the parameter window, made from both list tables, imports a file of bad numbers:
// nothing reaches the module, every row stays as it was, and one box names each refused key,
// value and the file. The bad file is the list's own export with its numbers replaced, so a list
// or a key added later is swept too.
#include "dialogs/analog/AIParamLists.h"
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "platform/DialogBuilder.h"
#include "dialogs/digital/ChannelIni.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/ParamCategories.h"
#include "platform/Profile.h"
#include "tests/dialogs/analog/AIListFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ailist {
namespace {

using kiv::batch::IDC_EXPORT;
using kiv::batch::IDC_IMPORT;
using kiv::batch::IDC_SET_ALL;

// What every row shows: the texts of its edits and the choice of its combos.
QStringList RowsShown(const CBatchList* list) {
  QStringList out;
  for (int ch = 0; ch < list->RowCount(); ++ch) {
    for (const QLineEdit* e : list->Row(ch)->findChildren<QLineEdit*>()) out << e->text();
    for (const QComboBox* c : list->Row(ch)->findChildren<QComboBox*>()) out << QString::number(c->currentIndex());
  }
  return out;
}

// The bad values of a key: an integer key of the list's parameters gets the numbers one past
// its range, every integer key a non-number and one past 32 bits, a float key a non-number and
// one past 32-bit floating point.
QStringList BadValues(const CBatchList* list, const QString& key, const QString& exported) {
  if (exported.contains(QLatin1Char('.'))) return {"abc", "1e39"};
  QStringList bad{"abc", "4294967296"};
  for (int k = 0; k < list->Spec().params; ++k) {
    if (key.compare(QString::fromUtf8(list->Spec().param[size_t(k)].key), Qt::CaseInsensitive) != 0) continue;
    const kiv::StoredRange r = list->Spec().param[size_t(k)].range;
    for (int64_t past : {r.min - 1, r.max + 1})
      if (!bad.contains(QString::number(past))) bad << QString::number(past);
  }
  if (bad.size() == 2) bad << "-1";
  return bad;
}

// The combos of the rows that show no entry.
int EmptyCombos(const CBatchList* list) {
  int n = 0;
  for (int ch = 0; ch < list->RowCount(); ++ch)
    for (const QComboBox* c : list->Row(ch)->findChildren<QComboBox*>()) n += c->currentIndex() < 0 ? 1 : 0;
  return n;
}

bool IsNumber(const QString& text) {
  bool ok = false;
  text.toDouble(&ok);
  return ok;
}

TEST_F(AIListTest, EveryListsImportRefusesBadNumbersNamesThemAndWritesNothing) {
  ListRecords records;
  kiv::test::TempDir dir;
  int swept = 0;
  ForEachParamList(records, [&](const char* className, CBatchList* list) {
    SCOPED_TRACE(className);
    ++swept;
    const QString exported = dir.file(QStringLiteral("%1.ini").arg(className));
    m_boxes.answerPath(exported);
    ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
    const kiv::Profile source(exported);
    const QStringList shown = RowsShown(list);
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(round);
      const QString path = dir.file(QStringLiteral("%1-bad%2.ini").arg(className).arg(round));
      kiv::Profile bad(path);
      QStringList named;
      for (const QString& section : source.sections())
        for (const QString& key : source.keys(section)) {
          QString value = source.getString(section, key);
          if (IsNumber(value)) {
            const QStringList values = BadValues(list, key, value);
            value = values[round % int(values.size())];
            named << QStringLiteral("[%1] %2=%3").arg(section, key, value);
          }
          ASSERT_TRUE(bad.writeString(section, key, value));
        }
      if (named.isEmpty()) break;  // a file of texts only (the unit list)
      m_boxes.clear();
      Sent();
      m_boxes.answerPath(path);
      ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
      EXPECT_TRUE(Sent().empty()) << "the module is not touched";
      EXPECT_EQ(RowsShown(list), shown) << "every row as it was";
      const QStringList boxes = m_boxes.messages();
      ASSERT_FALSE(boxes.isEmpty());
      const QString* box = nullptr;
      for (const QString& b : boxes)
        if (b.contains(path)) box = &b;
      ASSERT_NE(box, nullptr) << boxes.join(" | ").toStdString();
      EXPECT_EQ(boxes.count(*box), 1) << "one box per import";
      for (const QString& line : named) EXPECT_TRUE(box->contains(line)) << line.toStdString();
    }
  });
  EXPECT_GT(swept, 1) << "both tables' lists were made";
}

// Every list imports its own export and says it is done; a file that holds none of its keys in
// its channels' sections (another list's file) is said to be no file of the list, and no row
// changes.
TEST_F(AIListTest, EveryListsImportOfAnotherListsFileSaysSoAndChangesNoRow) {
  ListRecords records;
  kiv::test::TempDir dir;
  const QString foreign = dir.file(QStringLiteral("foreign.ini"));
  {
    kiv::Profile ini(foreign);
    for (int ch = 0; ch < kChannels; ++ch) ASSERT_TRUE(ini.writeString(QString::number(ch), "NoListsKey", "1"));
  }
  int swept = 0, exported = 0;
  ForEachParamList(records, [&](const char* className, CBatchList* list) {
    if (!kiv::itemAs<QAbstractButton>(list, IDC_IMPORT) || !kiv::itemAs<QAbstractButton>(list, IDC_EXPORT)) return;
    SCOPED_TRACE(className);
    ++swept;
    const QString own = dir.file(QStringLiteral("%1.ini").arg(className));
    m_boxes.clear();
    m_boxes.answerPath(own);
    ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
    if (m_boxes.messages() == QStringList{QStringLiteral("导出配置文件完成")}) {  // the records hold every value
      ++exported;
      m_boxes.clear();
      m_boxes.answerPath(own);
      ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
      EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("导入配置文件完成")});
    }

    const QStringList shown = RowsShown(list);
    m_boxes.clear();
    Sent();
    m_boxes.answerPath(foreign);
    ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(kiv::batch::kTextNotTheListsFile)});
    EXPECT_EQ(RowsShown(list), shown);
    EXPECT_TRUE(Sent().empty());
  });
  EXPECT_GT(swept, 10);
  EXPECT_GT(exported, 10);
}

// One past the channels' full scale in place of one integer key at a time: a value the import
// takes into a row is one "设置所有参数" then takes too (the row's own range is the import's) and
// one the row shows (a code its combo has no entry for is refused); a value it refuses is named in
// its box and nothing is written.
TEST_F(AIListTest, EveryListsImportTakesNoValuePastTheFullScaleThatSetAllRefuses) {
  constexpr int kFullScale = 4095;
  ForEachRecord([](SAnalogChannelParam& p) { p.fFullScale = kFullScale; });
  ListRecords records;
  for (SDigitalChannelParam& d : records.dos) d.alarm.wFullScale = kFullScale;
  const QString past = QString::number(kFullScale + 1);
  // The boxes and log rows of a "设置所有参数" press: what it refuses of the rows.
  const auto setAllRefusals = [this](CBatchList* list) {
    m_boxes.clear();
    const qsizetype logged = LogTexts().size();
    EXPECT_TRUE(RunWorker(list, IDC_SET_ALL));
    kiv::test::processEvents();
    return m_boxes.messages() + LogTexts().mid(logged);
  };
  kiv::test::TempDir dir;
  int tried = 0;
  std::vector<std::string> faults;
  ForEachParamList(records, [&](const char* className, CBatchList* list) {
    if (!kiv::itemAs<QAbstractButton>(list, IDC_SET_ALL)) return;
    const QString exported = dir.file(QStringLiteral("%1-full.ini").arg(className));
    m_boxes.answerPath(exported);
    ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
    const kiv::Profile source(exported);
    const int empty = EmptyCombos(list);
    int k = 0;
    for (const QString& section : source.sections())
      for (const QString& key : source.keys(section)) {
        const QString value = source.getString(section, key);
        if (!IsNumber(value) || value.contains(QLatin1Char('.'))) continue;
        const QString path = dir.file(QStringLiteral("%1-past%2.ini").arg(className).arg(k++));
        ASSERT_TRUE(QFile::copy(exported, path));
        ASSERT_TRUE(kiv::Profile(path).writeString(section, key, past));
        const std::string at = std::string(className) + " [" + section.toStdString() + "] " +
                               key.toStdString() + "=" + past.toStdString();
        m_boxes.clear();
        SentFrames();
        m_boxes.answerPath(path);
        ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
        ++tried;
        const QString line = QStringLiteral("[%1] %2=%3").arg(section, key, past);
        const QStringList boxes = m_boxes.messages();
        if (std::any_of(boxes.begin(), boxes.end(), [&](const QString& b) { return b.contains(line); })) {
          if (!Sent().empty()) faults.push_back(at + ": refused, yet the module was written");
          continue;
        }
        if (EmptyCombos(list) > empty) faults.push_back(at + ": taken, yet its row shows no entry");
        // What set-all says of the row now, against what it says of the list's own file.
        const QStringList refusals = setAllRefusals(list);
        m_boxes.answerPath(exported);
        ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
        if (refusals.size() > setAllRefusals(list).size())
          faults.push_back(at + ": taken by the import, refused by 设置所有参数: " +
                           refusals.join(QStringLiteral(" | ")).toStdString());
      }
  });
  for (const std::string& f : faults) ADD_FAILURE() << f;
  EXPECT_GT(tried, 5) << "the sweep found the lists' keys";
}

}  // namespace
}  // namespace ailist

namespace ailist {
namespace {

// Every list made on records the page never read (holding what an earlier module gave): no row
// shows a number, a text or an entry the module did not give, and the export writes no file.
TEST_F(AIListTest, EveryListOnRecordsNeverReadShowsNoValueAndExportsNoFile) {
  ForEachRecord([](SAnalogChannelParam& p) {
    p.dwKnown = 0;
    p.strUnit = "kPa";
    p.wLineResistance = -5;
    p.wAlarmUpVal = 7;
    p.fK = 2;
  });
  ListRecords records(false);
  kiv::test::TempDir dir;
  std::vector<std::string> faults;
  int swept = 0;
  ForEachParamList(records, [&](const char* className, CBatchList* list) {
    const std::string name(className);
    ++swept;
    // The common list's display format and channel name are the page's own.
    const auto pageOwn = [&](const QWidget* w) {
      const int id = kiv::controlId(const_cast<QWidget*>(w));
      return name == "CDlgAICommonList" && (id == CDlgCommonSet::IDC_FORMAT || id == CDlgCommonSet::IDC_NAME);
    };
    for (int ch = 0; ch < list->RowCount(); ++ch) {
      for (const QLineEdit* e : list->Row(ch)->findChildren<QLineEdit*>())
        if (!e->text().isEmpty() && !pageOwn(e))
          faults.push_back(name + " row " + std::to_string(ch) + " shows \"" + e->text().toStdString() + "\"");
      for (const QComboBox* c : list->Row(ch)->findChildren<QComboBox*>())
        if (c->currentIndex() >= 0 && !pageOwn(c))
          faults.push_back(name + " row " + std::to_string(ch) + " chooses \"" + c->currentText().toStdString() + "\"");
    }
    if (!kiv::itemAs<QAbstractButton>(list, IDC_EXPORT)) return;
    const QString path = dir.file(QStringLiteral("%1.ini").arg(className));
    m_boxes.clear();
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(list, IDC_EXPORT));
    if (QFile::exists(path)) faults.push_back(name + ": exported a file");
  });
  EXPECT_GT(swept, 10);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace ailist
