// Every list of the parameter window, made from both list tables: a value typed into a row's edit
// that the module cannot hold (a text that is no number, the empty text, one past either end of
// the range its box names, past 32 bits) writes nothing new by the row's own set button, which
// shows a box, nor by "设置所有参数" (which may write the row's stored values again, and says so
// in a box or a log row). An edit neither takes ("1" in it changes nothing written) is left
// alone. Nothing here lists lists or edits: a list or a row control added later is swept too.
#include "dialogs/analog/AIParamLists.h"
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/digital/CBatchRow.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/ParamCategories.h"
#include "tests/dialogs/analog/AIListFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace ailist {
namespace {

using Frames = std::vector<QByteArray>;

bool IsWrite(const QByteArray& f) {
  return f.size() >= 2 && (f[1] == 0x05 || f[1] == 0x06 || f[1] == 0x0F || f[1] == 0x10);
}

class ListTypedRefusal : public AIListTest {
 protected:
  // The writes of one press (a set-all waits for its worker), sorted.
  Frames Press(CBatchList* list, QAbstractButton* button) {
    SentFrames();
    m_boxes.clear();
    button->click();
    kiv::test::waitUntil([list] { return !list->IsBusy(); });
    kiv::test::processEvents();
    Frames out;
    for (QByteArray& f : SentFrames())
      if (IsWrite(f)) out.push_back(std::move(f));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The writes of a press with `text` in the edit (`after`: the edit's text once pressed), its
  // old text back afterwards.
  Frames With(CBatchList* list, QLineEdit* edit, const QString& text, QAbstractButton* button,
              QString* after = nullptr) {
    const QString before = edit->text();
    edit->selectAll();
    edit->insert(text);
    if (text.isEmpty()) edit->clear();
    const Frames w = Press(list, button);
    if (after) *after = edit->text();
    edit->setText(before);
    return w;
  }
};

// The range a refusal box names ("请输入0~4294967295范围内的整数"), low first.
std::optional<std::pair<double, double>> NamedRange(const QStringList& boxes) {
  static const QRegularExpression range(QStringLiteral("(-?[0-9]+(?:\\.[0-9]+)?(?:e[-+]?[0-9]+)?)\\s*[~～]\\s*(-?[0-9]+(?:\\.[0-9]+)?(?:e[-+]?[0-9]+)?)"));
  for (const QString& b : boxes)
    if (const QRegularExpressionMatch m = range.match(b); m.hasMatch()) {
      const double a = m.captured(1).toDouble(), z = m.captured(2).toDouble();
      return std::pair{std::min(a, z), std::max(a, z)};
    }
  return std::nullopt;
}

TEST_F(ListTypedRefusal, EveryListsRowsRefuseTypedNumbersTheModuleCannotHold) {
  ListRecords records;
  for (SDigitalChannelParam& d : records.dos) d.alarm.wFullScale = 20;
  int edits = 0;
  std::vector<std::string> faults;
  ForEachParamList(records, [&](const char* className, CBatchList* list) {
    CBatchRow* row = list->Row(0);
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
      if (b->isEnabled() && !b->isCheckable()) buttons.push_back(b);
    if (QAbstractButton* all = kiv::itemAs<QAbstractButton>(list, kiv::batch::IDC_SET_ALL)) buttons.push_back(all);
    for (QLineEdit* edit : row->findChildren<QLineEdit*>()) {
      if (!edit->isEnabled() || edit->isReadOnly()) continue;
      for (QAbstractButton* button : buttons) {
        const std::string at = std::string(className) + " edit " + std::to_string(kiv::controlId(edit)) +
                               " by " + std::to_string(kiv::controlId(button));
        Frames base = Press(list, button);
        const QStringList baseBoxes = m_boxes.messages();
        const bool all = kiv::controlId(button) == kiv::batch::IDC_SET_ALL;
        if (all) {
          // Set-all may keep a refused row's stored values: those are no value written anew.
          QStringList texts;
          for (QLineEdit* e : row->findChildren<QLineEdit*>()) texts << e->text();
          kiv::batch::Values stored{};
          for (int k = 0; k < list->Spec().params; ++k) stored[size_t(k)] = list->Stored(0, k);
          row->Show(stored);
          const Frames kept = Press(list, button);
          int i = 0;
          for (QLineEdit* e : row->findChildren<QLineEdit*>()) e->setText(texts[i++]);
          base.insert(base.end(), kept.begin(), kept.end());
          std::sort(base.begin(), base.end());
        }
        if (base.empty() || !baseBoxes.isEmpty()) continue;  // the button writes nothing as the list opened
        const QString one = edit->text() == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
        const bool taken = With(list, edit, one, button) != base || !m_boxes.messages().isEmpty();
        Press(list, button);  // the records and the module as the list opened
        if (!taken) continue;
        ++edits;
        // A text that is no number first; past the range its box names next (a float's limits
        // past what a text spells exactly are not typed past).
        QStringList bad{QStringLiteral("xyz"), QString()};
        With(list, edit, bad[0], button);
        if (const auto range = NamedRange(m_boxes.messages()); range && std::abs(range->second) < 1e15) {
          bad << QString::number(std::ceil(range->first) - 1, 'f', 0);
          if (range->second < 4294967295.0) bad << QString::number(std::floor(range->second) + 1, 'f', 0);
          if (range->second < 4294967296.0) bad << QStringLiteral("4294967296");
        }
        for (const QString& text : bad) {
          const qsizetype logged = LogTexts().size();  // set-all may name a refused row in the log instead
          QString after;
          const Frames w = With(list, edit, text, button, &after);
          bool shown = false;
          after.toDouble(&shown);
          if (!text.isEmpty() && after != text && shown) continue;  // the row shows the limit it takes
          Frames novel;
          std::set_difference(w.begin(), w.end(), base.begin(), base.end(), std::back_inserter(novel));
          if (!novel.empty())
            faults.push_back(at + " \"" + text.toStdString() + "\": wrote " + novel.front().toHex(' ').toStdString());
          else if (m_boxes.messages().isEmpty() && (!all || LogTexts().size() == logged))
            faults.push_back(at + " \"" + text.toStdString() + "\": refused without a box");
        }
      }
    }
  });
  for (const std::string& f : faults) ADD_FAILURE() << f;
  EXPECT_GT(edits, 5) << "the sweep found the rows' edits";
}

}  // namespace
}  // namespace ailist
