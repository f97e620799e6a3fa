// A read's outcome as one value: made from a call's result, combined into computed values, drawn
// on each kind of control, taken by the recorded row, and its failures summed into runs.
#include "pages/base/FailureRun.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cmath>

namespace {

using kiv::ReadText;
using kiv::ReadValue;

// A conversion with no result for some codes (a range code the table has no row for).
ReadText RangeName(int code) { return code == 1 ? kiv::ReadOf(QStringLiteral("0~20mA")) : ReadText(); }

// A value computed from others is read only when all of them are; its time is its oldest input's;
// a conversion without a result is not read either; a failed call's value is never taken.
TEST(ReadValue, ComputedValuesAreNotReadWhileAnyInputIsNot) {
  const QDateTime early = QDateTime::fromMSecsSinceEpoch(1000), late = QDateTime::fromMSecsSinceEpoch(5000);
  const auto width = ReadValue<int>::Of(20, late), period = ReadValue<int>::Of(80, early);
  const auto duty = [](int w, int p) { return 100 * w / p; };

  const ReadValue<int> failedCall = kiv::FromCall(0, 999);
  EXPECT_FALSE(failedCall.IsRead());
  EXPECT_EQ(failedCall.ValueOr(-1), -1) << "a failed call's buffer is never the value";
  EXPECT_EQ(kiv::FromCall(1, 7).Value(), 7);

  struct Case {
    const char* name;
    ReadValue<int> width, period;
    std::optional<int> duty;
  };
  const Case cases[] = {
      {"both read", width, period, 25},
      {"width not read", failedCall, period, std::nullopt},
      {"period not read", width, ReadValue<int>(), std::nullopt},
      {"neither", ReadValue<int>(), ReadValue<int>(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadValue<int> r = kiv::Combine(duty, c.width, c.period);
    EXPECT_EQ(r.Optional(), c.duty);
    if (r) {
      EXPECT_EQ(r.Time(), early) << "no newer than its oldest input";
    }
  }

  EXPECT_EQ(ReadValue<int>::Of(1, late).Map(RangeName).Value(), "0~20mA");
  EXPECT_EQ(ReadValue<int>::Of(1, late).Map(RangeName).Time(), late);
  EXPECT_FALSE(ReadValue<int>::Of(7, late).Map(RangeName)) << "a code with no row names nothing";
  EXPECT_FALSE(ReadValue<int>().Map(RangeName));
  const auto scaled = kiv::Combine([](int code, double range) { return code * range; }, kiv::ReadOf(3), ReadValue<double>());
  EXPECT_FALSE(scaled) << "a code converted by a range not read";

  // A setting read before keeps its value when a re-read fails; a good re-read replaces it.
  const auto held = kiv::ReadOf(QStringLiteral("50"));
  EXPECT_EQ(held.Refreshed(ReadText()).Value(), "50");
  EXPECT_EQ(held.Refreshed(kiv::ReadOf(QStringLiteral("60"))).Value(), "60");
}

// Each kind of control shows the value, or its own not-read state; read again, it is an ordinary
// control (a check box shown once neither on nor off toggles between on and off again).
TEST(ReadForm, EachKindOfControlDrawsTheValueOrItsNotReadState) {
  kiv::test::app();
  QWidget page;
  auto* edit = kiv::makeControl<QLineEdit>(1, QStringLiteral("230.00 V"), &page);
  auto* unit = kiv::makeControl<QLabel>(2, QStringLiteral("mA"), &page);
  auto* combo = kiv::makeControl<QComboBox>(3, &page);
  for (const char* t : {"0~5V", "0~10V", "4~20mA"}) combo->addItem(QString::fromUtf8(t));
  combo->setCurrentIndex(1);
  auto* box = kiv::makeControl<QCheckBox>(4, QStringLiteral("滤波使能"), &page);
  box->setChecked(true);
  auto* lamp = kiv::makeControl<kiv::StatePicture>(5, &page);
  lamp->setOn(true);

  // Not read: every control in its not-read state.
  EXPECT_TRUE(kiv::ShowRead(&page, 1, ReadText()));
  EXPECT_TRUE(kiv::ShowRead(&page, 2, ReadText()));
  EXPECT_TRUE(kiv::ShowRead(&page, 3, ReadValue<int>()));
  EXPECT_TRUE(kiv::ShowRead(&page, 4, ReadValue<bool>()));
  EXPECT_TRUE(kiv::ShowRead(&page, 5, ReadValue<bool>()));
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(unit->text(), "");
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown);

  // Read: the values.
  kiv::ShowRead(&page, 1, kiv::ReadOf(QStringLiteral("231.50 V")));
  kiv::ShowRead(&page, 3, kiv::ReadOf(2));
  kiv::ShowRead(&page, 4, kiv::ReadOf(false));
  kiv::ShowRead(&page, 5, kiv::ReadOf(false));
  EXPECT_EQ(edit->text(), "231.50 V");
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
  EXPECT_EQ(lamp->state(), kiv::PictureState::Off);
  box->click();
  EXPECT_EQ(box->checkState(), Qt::Checked);
  box->click();
  EXPECT_EQ(box->checkState(), Qt::Unchecked) << "no third state once read";

  // A row the combo has not is no selection, not the old one; a control the page lacks is told.
  kiv::ShowRead(&page, 3, kiv::ReadOf(7));
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_FALSE(kiv::ShowRead(&page, 99, kiv::ReadOf(QStringLiteral("x"))));
}

// The recorded row takes reads: a field not read is empty, a row of no read field is left out,
// and a text read empty is no value either (a row of such texts alone is left out).
TEST(ReadForm, RecordedRowTakesReadsWhole) {
  const auto volts = [](double v) { return QString::number(v, 'f', 2); };
  CRecordRow none(QStringLiteral("T"));
  none.Field(ReadText()).Field(ReadValue<double>(), volts);
  EXPECT_EQ(none.FieldCount(), 2);
  EXPECT_EQ(none.Line(), QString());

  CRecordRow some(QStringLiteral("T"));
  some.Field(ReadText()).Field(kiv::ReadOf(230.0), volts);
  EXPECT_EQ(some.Line(), PadCsvField("T") + PadCsvField("") + PadCsvField("230.00"));

  CRecordRow empty(QStringLiteral("T"));
  empty.Field(kiv::ReadOf(QString()));
  EXPECT_EQ(empty.ReadCount(), 0);
  EXPECT_EQ(empty.Line(), QString());
}

// A number that is none (a value computed from one not read, a division by zero) is no value: a
// control draws it not read and a recorded row's field is empty; a word that only holds the letters
// (a unit, a name) is a value.
TEST(ReadForm, ANumberThatIsNoneIsNotRead) {
  kiv::test::app();
  const std::pair<const char*, bool> texts[] = {
      {"nan", true},       {"-nan KW", true},  {"inf", true},   {"-inf V", true}, {"Infinity", true},
      {"NaN %R", true},    {"12.50 KW", false}, {"info", false}, {"8888.8", false}, {"AI0(℃)", false},
      {"nanometre", false}, {"", false},
  };
  QWidget page;
  auto* edit = kiv::makeControl<QLineEdit>(1, QString(), &page);
  for (const auto& [text, none] : texts) {
    SCOPED_TRACE(text);
    const QString t = QString::fromUtf8(text);
    EXPECT_EQ(kiv::NonNumberText(t), none);
    kiv::ShowRead(&page, 1, kiv::ReadOf(t));
    EXPECT_EQ(edit->text(), none ? QString() : t);
    CRecordRow row(QStringLiteral("T"));
    row.Field(kiv::ReadOf(t)).Field(kiv::ReadOf(QStringLiteral("1.00")));
    EXPECT_EQ(row.Line(), PadCsvField("T") + PadCsvField(none ? QString() : t) + PadCsvField("1.00"));
  }
}

// A run of failed passes is one row when it begins and one when the module is back (that row says
// so, with the run's texts and length when it was longer than one pass); a text twice in a pass is
// one row; a change of what fails is a new run.
TEST(FailureRun, ARunIsOneRowAtItsStartAndOneAtItsEnd) {
  const QStringList ok, silent{"读取数据失败"}, refused{"读取数据失败", "读取量程失败"}, halves{"读取数据失败", "读取数据失败"};
  struct Case {
    const char* name;
    std::vector<QStringList> passes;
    QStringList rows;
  };
  const Case cases[] = {
      {"five silent passes, then back", {ok, silent, silent, silent, silent, silent, ok, ok},
       {"读取数据失败", "模块恢复正常应答（读取数据失败，连续5次）"}},
      {"one failed pass, then back", {silent, ok}, {"读取数据失败", "模块恢复正常应答"}},
      {"two reads of a pass failing alike", {halves, halves, ok}, {"读取数据失败", "模块恢复正常应答（读取数据失败，连续2次）"}},
      {"what fails changes", {silent, silent, refused, refused, ok},
       {"读取数据失败", "读取数据失败（连续2次）", "读取数据失败", "读取量程失败", "模块恢复正常应答（读取数据失败；读取量程失败，连续2次）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kiv::FailureRun run;
    QStringList rows;
    for (const QStringList& pass : c.passes) rows += run.Pass(pass);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(run.RunLength(), 0);
  }
  // A stop ends the run with its row.
  kiv::FailureRun run;
  run.Pass(silent);
  run.Pass(silent);
  EXPECT_EQ(run.Close(), QStringList{"读取数据失败（连续2次）"});
  EXPECT_TRUE(run.Close().isEmpty());
  // One failed pass and a stop: the module was never seen back, its one row stands alone.
  run.Pass(silent);
  EXPECT_TRUE(run.Close().isEmpty());
}

// The runs of one page's workers share its book: a text one has logged is not logged again by
// another reading the same, the first to see the module answer logs the one return row (the runs
// that began before it say nothing more), and a run ended by a stop while another still fails
// leaves the row of the return to that one.
TEST(FailureRun, ThePageWorkersRunsLogATextAndItsReturnOnce) {
  const QStringList ok, states{"获取DO输出状态失败!"}, both{"获取DO输出状态失败!", "读取安全值失败"};
  QObject page;
  kiv::FailureBook* book = kiv::FailureBook::Of(&page);
  ASSERT_EQ(kiv::FailureBook::Of(&page), book);
  kiv::FailureRun poll, pass, other;
  for (kiv::FailureRun* r : {&poll, &pass}) r->SetBook(book);
  EXPECT_EQ(poll.Pass(states), states);
  EXPECT_EQ(pass.Pass(both), QStringList{"读取安全值失败"});
  EXPECT_EQ(poll.Pass(states), QStringList());
  EXPECT_EQ(poll.Pass(ok), QStringList{"模块恢复正常应答（获取DO输出状态失败!，连续2次）"});
  EXPECT_EQ(pass.Pass(ok), QStringList()) << "the module's return was told";
  EXPECT_EQ(poll.Pass(states), states) << "answered: a new run";
  EXPECT_EQ(pass.Pass(states), QStringList());
  EXPECT_EQ(pass.Pass(states), QStringList());
  EXPECT_EQ(pass.Close(), QStringList()) << "the poll still fails it";
  EXPECT_EQ(poll.Pass(ok), QStringList{"模块恢复正常应答"});
  // A one-off pass that ended failing leaves its text: a new one-off pass (asked again) failing
  // alike adds a row, a poll failing alike after them adds none (and logs the return); a good
  // poll forgets it.
  kiv::FailureRun first, again;
  for (kiv::FailureRun* r : {&first, &again}) {
    r->SetBook(book);
    r->SetOneOff(true);
  }
  EXPECT_EQ(first.Pass(states), states);
  EXPECT_EQ(first.Close(true), QStringList());
  EXPECT_EQ(again.Pass(states), states);
  EXPECT_EQ(again.Close(true), QStringList());
  EXPECT_EQ(poll.Pass(states), QStringList());
  EXPECT_EQ(poll.Pass(ok), QStringList{"模块恢复正常应答"});
  EXPECT_EQ(poll.Pass(states), states);
  // Left behind, then read well by the poll: a later failure is a row again.
  EXPECT_EQ(poll.Pass(ok), QStringList{"模块恢复正常应答"});
  EXPECT_EQ(first.Pass(states), states);
  EXPECT_EQ(first.Close(true), QStringList());
  EXPECT_EQ(poll.Pass(ok), QStringList());
  EXPECT_EQ(poll.Pass(states), states);
  // A run without the book logs its own rows.
  EXPECT_EQ(other.Pass(states), states);
}

}  // namespace
