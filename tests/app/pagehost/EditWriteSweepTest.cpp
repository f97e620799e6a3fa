// Every edit whose value a page writes to its module, in every window the page opens, refuses
// what the module cannot hold. Nothing here lists pages or edits: each built row's page is made
// once, and its windows (the page with its tabs, lists and rows, and every window a button of it
// opens, in turn) are searched for the edits whose text reaches a written frame:
// - a button reaches an edit when typing into the edit changes what the button writes (a text
//   that is no number, or "1" in an edit that holds 0 or nothing, so that a 0 read from "abc"
//   is seen too);
// - Enter in an edit, and the edit's change itself, are actions of their own;
// - a start/stop toggle is pressed back after its start, the two clicks one action;
// - each row of a window's combos (a mode) is chosen in turn, and the edits it shows are swept
//   as the window's own are.
// Into each edit an action reaches go a text that is no number, "-1" and a number past the
// register's width, and the empty text: the action writes nothing new and shows a box; the box
// for "abc" names the range, and a number past that range is refused the same way unless the page
// shows the limit it takes instead (a clamp of a typed number). A number inside that range is
// written without a box (and shown as typed; a mask as the bits of it the module holds). An edit whose change writes (an output) only has to write nothing for a
// text that is no number. The top of a register's range, once written, comes back as typed: the
// page made again on the module shows it, the window's configuration export holds it, and
// importing that file writes it again.
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/Profile.h"
#include "platform/StatePicture.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/KeptFaults.h"
#include "tests/support/SimulatedPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A text that is no number in base 10 nor in base 16 (the masks' base).
const QString kNoNumber = QStringLiteral("xyz");

using Frames = std::vector<QByteArray>;  // sorted: a multiset of write frames

using kiv::test::Controls;
using kiv::test::Find;
using kiv::test::IsWrite;
using kiv::test::Ref;
using kiv::test::Usable;

// How a window is reached from the page: a button that opens it, or a row chosen in one of its
// combos (a mode that shows the edits of that mode).
struct Step {
  Ref ref;
  int choose = -1;  // the combo row; -1: the button's click
};
using Path = std::vector<Step>;

bool TypableEdit(QLineEdit* e, QWidget* root) { return Usable(e, root) && !e->isReadOnly(); }

// The text as the user leaves it: selected and replaced (the change notifications of a user; a
// validator keeps out what the user could not type). True when the edit holds the text.
bool Put(QLineEdit* e, const QString& text) {
  if (e->text() == text) return true;
  e->selectAll();
  if (text.isEmpty())
    e->del();
  else
    e->insert(text);
  return e->text() == text;
}

std::optional<double> Number(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([-+]?[0-9]+(\\.[0-9]*)?)"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toDouble();
}

// A hexadecimal text's value ("0x" in front or not).
std::optional<qulonglong> HexOf(const QString& text) {
  QString t = text.trimmed();
  if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) t = t.mid(2);
  bool ok = false;
  const qulonglong v = t.toULongLong(&ok, 16);
  return ok ? std::optional<qulonglong>(v) : std::nullopt;
}

// The range a refusal box names ("请输入0~65535范围内的整数", "请输入0x0~0xFFFF范围内的整数",
// "范围在12.7~-12.8", "0~127"), low first; hexadecimal when its limits are.
struct NamedLimits {
  double first, second;
  bool hex;
};
std::optional<NamedLimits> NamedRange(const QStringList& boxes) {
  static const QString limit = QStringLiteral("(-?(?:0x[0-9A-Fa-f]+|[0-9]+(?:\\.[0-9]+)?(?:e[-+]?[0-9]+)?))");
  static const QRegularExpression range(limit + QStringLiteral("\\s*[~～]\\s*") + limit);
  const auto value = [](const QString& t) {
    const bool negative = t.startsWith('-');
    const QString digits = negative ? t.mid(1) : t;
    const double v = digits.startsWith(QLatin1String("0x")) ? double(digits.mid(2).toULongLong(nullptr, 16))
                                                              : digits.toDouble();
    return negative ? -v : v;
  };
  for (const QString& b : boxes) {
    const QRegularExpressionMatch m = range.match(b);
    if (!m.hasMatch()) continue;
    const double a = value(m.captured(1)), z = value(m.captured(2));
    return NamedLimits{std::min(a, z), std::max(a, z), m.captured(1).contains(QLatin1String("0x"))};
  }
  return std::nullopt;
}

QString Hex(const Frames& frames) {
  QStringList parts;
  for (const QByteArray& f : frames) parts << QString::fromLatin1(f.toHex(' '));
  return parts.join(QStringLiteral(" | "));
}

// Whether a frame carries `text` itself, a byte or a register a character.
bool HoldsText(const Frames& frames, const QString& text) {
  QByteArray bytes = text.toLatin1(), words;
  for (char c : bytes) words += QByteArray(1, '\0') + c;
  return std::any_of(frames.begin(), frames.end(), [&](const QByteArray& f) { return f.contains(bytes) || f.contains(words); });
}

// The largest range top of an edit whose value a page converts to a code before writing it
// (outputs in mA or V, scales): above it the register holds the number typed.
constexpr double kCodedRangeTop = 1000;

// Whether a write carries the whole number `v`, or v x 10, x 100 or x 1000 (an edit in a larger unit
// than its register's), as a 16- or 32-bit register value in either byte and word order, or as a
// 32-bit float. A value divided on its way (5 ms sent as 0.05 s, cut to 0) is carried by none.
bool CarriesValue(const Frames& frames, double v) {
  std::vector<QByteArray> forms;
  for (double scale : {1.0, 10.0, 100.0, 1000.0}) {
    const double k = v * scale;
    if (std::abs(k) > 4294967295.0) continue;
    const uint32_t u = k < 0 ? uint32_t(int32_t(k)) : uint32_t(k);
    const auto bytes = [](std::initializer_list<uint32_t> b) {
      QByteArray a;
      for (uint32_t x : b) a += char(x & 0xFF);
      return a;
    };
    const uint32_t b3 = u >> 24, b2 = (u >> 16) & 0xFF, b1 = (u >> 8) & 0xFF, b0 = u & 0xFF;
    forms.push_back(bytes({b3, b2, b1, b0}));
    forms.push_back(bytes({b0, b1, b2, b3}));
    forms.push_back(bytes({b1, b0, b3, b2}));
    forms.push_back(bytes({b2, b3, b0, b1}));
    if ((k >= 0 && u <= 0xFFFF) || (k < 0 && k >= -32768)) {
      forms.push_back(bytes({b1, b0}));
      forms.push_back(bytes({b0, b1}));
    }
  }
  float f = float(v);
  uint32_t fu = 0;
  std::memcpy(&fu, &f, sizeof fu);
  const QByteArray fb = QByteArray::fromHex(QByteArray::number(fu, 16).rightJustified(8, '0'));
  forms.push_back(fb);
  forms.push_back(QByteArray(1, fb[3]) + fb[2] + fb[1] + fb[0]);
  forms.push_back(QByteArray(1, fb[2]) + fb[3] + fb[0] + fb[1]);
  forms.push_back(QByteArray(1, fb[1]) + fb[0] + fb[3] + fb[2]);
  return std::any_of(frames.begin(), frames.end(), [&](const QByteArray& frame) {
    // The address, the function and the CRC aside (a calibration frame whole).
    const QByteArray body = uint8_t(frame[0]) == 0xA5 ? frame : frame.mid(2, frame.size() - 4);
    return std::any_of(forms.begin(), forms.end(), [&](const QByteArray& form) { return body.contains(form); });
  });
}

// The frames of `trial` that `baseline` does not hold (as multisets).
Frames Novel(const Frames& trial, const Frames& baseline) {
  Frames out;
  std::set_difference(trial.begin(), trial.end(), baseline.begin(), baseline.end(), std::back_inserter(out));
  return out;
}

// What one action on a window left: the frames written, the boxes shown, the edit's text after it.
struct Outcome {
  Frames writes;
  QStringList boxes;
  QString editText;
  bool opened = false;    // the action opened a window
  bool admitted = true;   // the probed edit took the text (its validator may keep it out)
};

// How an action reaches the line: a button's click, Enter in an edit, or the edit's change.
// None: only the texts typed (their changes are the action); EnterAll: Enter in every edit.
enum class Act { Click, Enter, Change, None, EnterAll };

struct Action {
  Act act;
  Ref ref;  // the button, or the edit
};

class EditWriteSweep : public kiv::test::SimulatedPort, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    m_creators = kiv::test::AllCreators();
    int address = 1;
    for (const kiv::pages::PageRow& row : kiv::pages::PageTable())
      if (row.built) m_modules.push_back({address++, row.code, nullptr, {}});
    // No module here is silent: a busy machine's late reply must not make a page lay itself out
    // as for a module that did not answer (and switch off the controls the sweep looks for).
    m_timeoutMs = 2000;
    SimulatedPort::SetUp();
  }

  // ---- the line and the boxes ----

  // The writes since the last call, once the line has been free of writes for a moment (a click
  // may hand its writes to a worker); without `settle`, what was sent by now.
  Frames Writes(bool settle = true) {
    Frames writes;
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    do {
      kiv::test::processEvents();
      bool any = false;
      for (QByteArray& f : SentFrames())
        if (IsWrite(f) && ToThePage(f)) {
          writes.push_back(std::move(f));
          any = true;
        }
      if (any) quiet.restart();
    } while (settle && (quiet.elapsed() < kQuietMs || kiv::PendingContinuations() > 0) &&
             total.elapsed() < kSettleBoundMs);
    std::sort(writes.begin(), writes.end());
    return writes;
  }

  // A frame to the page's module (the calibration frames name it second); a heartbeat to every
  // module (address 0) is the page's timer's, not an action's.
  bool ToThePage(const QByteArray& f) const {
    return uint8_t(f[0]) == m_address || (uint8_t(f[0]) == 0xA5 && f.size() > 1 && uint8_t(f[1]) == m_address);
  }

  // ---- windows ----

  // Runs `inside` on the window that `trigger` (a click, a choice) in `root` opens (a modal one
  // while it runs), then closes it; false when it opened none.
  bool Opening(QWidget* root, const std::function<void()>& trigger, const std::function<void(QWidget*)>& inside) {
    return kiv::test::OpeningWindow(root, trigger, [&](QWidget* w) {
      kiv::test::waitUntil([&] { return !kiv::IsReading(w); });
      kiv::test::processEvents();
    }, inside);
  }

  bool Opening(QWidget* root, Ref opener, const std::function<void(QWidget*)>& inside) {
    auto* button = Find<QAbstractButton>(root, opener);
    if (!Usable(button, root)) return false;
    return Opening(root, [button] { button->click(); }, inside);
  }

  // The combo's row chosen as a user does, unless it is chosen already; a window the choice opens
  // is closed, and what the choice wrote is not the next action's.
  void Choose(QWidget* w, const Step& s) {
    auto* c = Find<QComboBox>(w, s.ref);
    if (!Usable(c, w) || s.choose >= c->count() || c->currentIndex() == s.choose) return;
    Opening(w, [c, row = s.choose] {
      c->setCurrentIndex(row);
      emit c->activated(row);
    }, [](QWidget*) {});
    kiv::test::waitUntil([&] { return !kiv::IsReading(w); });
    Writes();
  }

  // Runs `f` in the window reached by the steps of `path` from the page (the page itself for none).
  bool InWindow(QWidget* page, const Path& path, const std::function<void(QWidget*)>& f, size_t at = 0) {
    if (at == path.size()) {
      f(page);
      return true;
    }
    if (path[at].choose >= 0) {
      Choose(page, path[at]);
      return InWindow(page, path, f, at + 1);
    }
    bool reached = false;
    Opening(page, path[at].ref, [&](QWidget* w) { reached = InWindow(w, path, f, at + 1); });
    return reached;
  }

  // Whether the steps open a window (a choice keeps the window it is made in).
  static bool Opens(const Path& path) {
    return std::any_of(path.begin(), path.end(), [](const Step& s) { return s.choose < 0; });
  }

  // ---- one action ----

  // Types `texts` into their edits, does the action and reports what it left. For a click that
  // opens a window, that window is closed again at once.
  Outcome Do(QWidget* page, const Path& path, const Action& a, const std::map<Ref, QString>& texts,
             Ref probe = {}) {
    Outcome o;
    m_boxes.clear();
    Writes(false);  // what earlier actions left on the line is theirs
    std::map<Ref, QString> before;
    const bool reached = InWindow(page, path, [&](QWidget* w) {
      for (const auto& [ref, text] : texts)
        if (auto* e = Find<QLineEdit>(w, ref); e && TypableEdit(e, w)) {
          before[ref] = e->text();
          if (a.act == Act::Change && ref.id == a.ref.id && ref.nth == a.ref.nth) continue;
          if (!Put(e, text) && ref.id == probe.id && ref.nth == probe.nth) o.admitted = false;
        }
      // What the texts' own changes wrote is not the click's or Enter's.
      if (a.act == Act::Click || a.act == Act::Enter || a.act == Act::EnterAll) Writes(false);
      switch (a.act) {
        case Act::Click: {
          // A start/stop toggle that the click turned is pressed back: what its start wrote and
          // its stop are the action's, and the next action finds it as this one did.
          const QPointer<kiv::form::Toggle> toggle = qobject_cast<kiv::form::Toggle*>(Find<QAbstractButton>(w, a.ref));
          const bool wasOn = toggle && toggle->isOn();
          o.opened = Opening(w, a.ref, [](QWidget*) {});  // the click, and any window it opens closed
          if (toggle) {
            o.writes = Writes();
            if (toggle->isOn() != wasOn) Opening(w, a.ref, [](QWidget*) {});
          }
          break;
        }
        case Act::Enter:
          if (auto* e = Find<QLineEdit>(w, a.ref); Usable(e, w)) Enter(e);
          break;
        case Act::Change:
          if (auto* e = Find<QLineEdit>(w, a.ref); Usable(e, w)) o.admitted = Put(e, texts.at(a.ref));
          break;
        case Act::None:
          break;
        case Act::EnterAll:
          for (const auto& [ref, e] : Controls<QLineEdit>(w))
            if (TypableEdit(e, w)) {
              QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
              QCoreApplication::sendEvent(e, &press);
            }
          break;
      }
      for (QByteArray& f : Writes()) o.writes.push_back(std::move(f));
      std::sort(o.writes.begin(), o.writes.end());
      if (auto* e = Find<QLineEdit>(w, a.act == Act::Click ? probe : a.ref)) o.editText = e->text();
      // The edits back as they were (their changes may write: those writes are not the action's).
      for (const auto& [ref, text] : before)
        if (auto* e = Find<QLineEdit>(w, ref); e && TypableEdit(e, w)) Put(e, text);
    });
    // A window's owner may write once the window has closed (its "确定").
    if (Opens(path) || !reached) {
      for (QByteArray& f : Writes()) o.writes.push_back(std::move(f));
      std::sort(o.writes.begin(), o.writes.end());
    }
    o.boxes = m_boxes.messages();
    return o;
  }

  // ---- the sweep ----

  struct Report {
    std::vector<std::string> faults;
    int windows = 0, actions = 0, pairs = 0, modes = 0, goods = 0, tops = 0, readBacks = 0, exports = 0;
  };

  // The boxes of `o` that `base` did not show.
  static QStringList NewBoxes(const Outcome& o, const Outcome& base) {
    QStringList out;
    for (const QString& b : o.boxes)
      if (!base.boxes.contains(b)) out << b;
    return out;
  }

  // The action's writes with the edit's text in `probe`'s place.
  Outcome Trial(QWidget* page, const Path& path, const Action& a, std::map<Ref, QString> texts,
                Ref probe, const QString& text) {
    texts[probe] = text;
    Outcome o = Do(page, path, a, texts, probe);
    ++m_report.actions;
    return o;
  }

  // One edit under one action that writes: the texts the module cannot hold.
  void ProbeEdit(QWidget* page, const Path& path, const std::string& where, const Action& a,
                 const Outcome& base, Ref probe) {
    const std::string at = where + " edit " + std::to_string(probe.id) +
                           (probe.nth ? "#" + std::to_string(probe.nth) : std::string()) +
                           (a.act == Act::Enter ? " (Enter)" : " by " + std::to_string(a.ref.id));
    // A fault is one only where the action, done again as the window opened, writes what it did
    // at first, and the faulty trial done again shows the same (an action whose writes follow the
    // module's changing state, or a page's poller on a busy machine, proves nothing).
    const auto fault = [&](const QString& text, const std::string& what, const std::function<bool()>& again) {
      if (Trial(page, path, a, m_good, probe, m_good.at(probe)).writes != base.writes) return;
      if (!again()) return;
      const std::string line = at + " \"" + text.toStdString() + "\": " + what;
      m_report.faults.push_back(line);
      if (std::getenv("KIV_SWEEP_VERBOSE")) std::printf("FAULT %s\n", m_report.faults.back().c_str());
    };
    const QString abc = kNoNumber;
    const Outcome o = Trial(page, path, a, m_good, probe, abc);
    if (!o.admitted) return;  // the user cannot type it: the edit holds numbers only
    QStringList boxes = NewBoxes(o, base);
    bool reaches = o.writes != base.writes || !boxes.isEmpty();
    if (!reaches) {
      const std::optional<double> now = Number(m_good.at(probe));
      if (now && *now != 0) return;  // the action does not take this edit's value
      const Outcome one = Trial(page, path, a, m_good, probe, QStringLiteral("1"));
      if (one.writes == base.writes && NewBoxes(one, base).isEmpty()) return;
      fault(abc, "written as the 0 of a text that is no number", [&] {
        const Outcome still = Trial(page, path, a, m_good, probe, abc);
        const Outcome oneAgain = Trial(page, path, a, m_good, probe, QStringLiteral("1"));
        return still.writes == base.writes && NewBoxes(still, base).isEmpty() && oneAgain.writes == one.writes;
      });
      return;
    }
    const Frames novel = Novel(o.writes, base.writes);
    if (HoldsText(novel, abc)) return;  // a text the module shows (a display's value), no number
    ++m_report.pairs;
    if (std::getenv("KIV_SWEEP_VERBOSE")) std::printf("  %s\n", at.c_str());
    if (!novel.empty()) {
      fault(abc, "wrote " + Hex(novel).toStdString(),
            [&] { return Novel(Trial(page, path, a, m_good, probe, abc).writes, base.writes) == novel; });
      return;
    }
    if (boxes.isEmpty()) {
      fault(abc, "refused without a box", [&] {
        const Outcome still = Trial(page, path, a, m_good, probe, abc);
        return still.writes == o.writes && NewBoxes(still, base).isEmpty();
      });
      return;
    }
    // The range the box names (some boxes are worded by their page: "超出量程范围"). Limits past
    // what a text spells exactly (a float's) are not typed past.
    const std::optional<NamedLimits> range = NamedRange(boxes);
    const bool exact = range && std::abs(range->first) < 1e15 && std::abs(range->second) < 1e15;
    // A box that names no range (a float the page takes whole) is tried with the empty text only.
    std::vector<QString> texts = {QString()};
    if (range) {
      if (range->first > -1)
        texts.push_back(QStringLiteral("-1"));
      else if (exact)
        texts.push_back(QString::number(std::ceil(range->first) - 1, 'f', 0));
      if (exact && range->second < 4294967295.0)
        texts.push_back(range->hex ? QString::number(qulonglong(range->second) + 1, 16)
                                   : QString::number(std::floor(range->second) + 1, 'f', 0));
      if (exact && range->second < 4294967296.0) texts.push_back(QStringLiteral("4294967296"));
    }
    for (const QString& text : texts) {
      const Outcome t = Trial(page, path, a, m_good, probe, text);
      if (!t.admitted) continue;
      const Frames n = Novel(t.writes, base.writes);
      const std::optional<double> shown = Number(t.editText);
      const bool clamped = !text.isEmpty() && t.editText != text && shown &&
                           (!range || (*shown >= range->first && *shown <= range->second));
      if (clamped) continue;  // the page shows the limit it takes instead
      if (!n.empty()) {
        fault(text, "wrote " + Hex(n).toStdString(),
              [&] { return Novel(Trial(page, path, a, m_good, probe, text).writes, base.writes) == n; });
        continue;
      }
      if (NewBoxes(t, base).isEmpty())
        fault(text, t.writes == base.writes ? "taken without a box" : "refused without a box", [&] {
          // The action still takes this edit (a pair found on a busy machine may not be one).
          const Outcome noNumber = Trial(page, path, a, m_good, probe, abc);
          if (noNumber.writes == base.writes && NewBoxes(noNumber, base).isEmpty()) return false;
          const Outcome still = Trial(page, path, a, m_good, probe, text);
          return still.writes == t.writes && NewBoxes(still, base).isEmpty();
        });
    }
    ProbeGoodValue(page, path, a, base, probe, exact ? range : std::nullopt, fault);
  }

  // A whole number inside the range the box names, half way from the edit's own to the far end
  // (far from it, so that a register holding a part of it still changes), with a sign where the
  // range is decimal and the value not negative (the C run-time takes "+5" as 5).
  static std::optional<QString> GoodText(const NamedLimits& range, const QString& current) {
    const std::optional<double> now = Number(current);
    const double from = now ? std::clamp(*now, range.first, range.second) : range.first;
    const double v = from < range.second ? std::floor((from + range.second) / 2) : std::ceil((range.first + from) / 2);
    if (v < range.first || v > range.second || (now && v == *now)) return std::nullopt;
    if (range.hex) return QString::number(qulonglong(v), 16);
    return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v, 'f', 0);
  }

  // The good value is written by the action without a box, and the edit still shows it; the
  // edit's own value is written again afterwards. Where the box names no range, the edit's own
  // value with a sign is the good value: written as the window opened it.
  using Fault = std::function<void(const QString&, const std::string&, const std::function<bool()>&)>;
  void ProbeGoodValue(QWidget* page, const Path& path, const Action& a, const Outcome& base, Ref probe,
                      const std::optional<NamedLimits>& range, const Fault& fault) {
    const QString& own = m_good.at(probe);
    std::optional<QString> good;
    if (range)
      good = GoodText(*range, own);
    else if (const std::optional<double> now = Number(own); now && *now >= 0 && own.at(0).isDigit())
      good = QLatin1Char('+') + own;
    if (!good) return;
    QString text = *good;
    Outcome g = Trial(page, path, a, m_good, probe, text);
    if (!g.admitted && text.startsWith(QLatin1Char('+'))) {
      if (!range) return;  // the edit's own value again proves nothing
      g = Trial(page, path, a, m_good, probe, text = text.mid(1));
    }
    const auto refusal = [&](const Outcome& o) -> std::string {
      const QStringList boxes = NewBoxes(o, base);
      if (!boxes.isEmpty()) return "a good value refused: " + boxes.join(QStringLiteral(" | ")).toStdString();
      if (!range) return o.writes == base.writes ? std::string() : "the edit's own value written otherwise";
      const Frames novel = Novel(o.writes, base.writes);
      if (novel.empty()) return "a good value not written";
      const std::optional<double> shown = Number(o.editText), typed = Number(text);
      // A register's own value (a range past kCodedRangeTop: times, counts, limits) is written as
      // typed; an engineering value of a smaller range goes out as its code.
      if (!range->hex && range->second > kCodedRangeTop && typed && !CarriesValue(novel, *typed))
        return "a good value written as another: " + Hex(novel).toStdString();
      // A mask is taken as the bits of it the module has: shown with none the typed one lacks.
      if (range->hex) {
        const std::optional<qulonglong> shownMask = HexOf(o.editText), typedMask = HexOf(text);
        if (shownMask && typedMask && (*shownMask & ~*typedMask) != 0) return "a good value shown as " + o.editText.toStdString();
        return {};
      }
      if (shown && typed && *shown != *typed) return "a good value shown as " + o.editText.toStdString();
      return {};
    };
    const std::string refused = g.admitted ? refusal(g) : std::string();
    Trial(page, path, a, m_good, probe, m_good.at(probe));  // the module as the window found it
    if (!g.admitted) return;
    if (refused.empty()) ++m_report.goods;
    else
      fault(text, refused, [&] {
        const bool again = refusal(Trial(page, path, a, m_good, probe, text)) == refused;
        Trial(page, path, a, m_good, probe, m_good.at(probe));
        return again;
      });
    // The top of a register's range, and the first value past the signed 32-bit range under it
    // (an unsigned value kept signed on its way): written and shown as typed.
    if (!range || range->hex || range->second <= kCodedRangeTop) return;
    std::vector<double> tops{std::floor(range->second)};  // whole numbers: a decimal range's top is the number under it
    if (range->second > 2147483648.0 && range->first <= 2147483648.0) tops.push_back(2147483648.0);
    for (double top : tops) {
      if (Number(own) == top) continue;
      text = QString::number(top, 'f', 0);
      const Outcome t = Trial(page, path, a, m_good, probe, text);
      const std::string wrong = t.admitted ? refusal(t) : std::string();
      // Written as typed: the module holds it, so the page's read and its export show it too.
      // Once per edit and value (an edit that several actions write is read back once).
      const bool fresh = t.admitted && wrong.empty() && m_readBack.insert({PathKey(path), probe, text}).second;
      const std::string back = fresh ? RoundTrip(page, path, a, probe, text) : std::string();
      m_report.readBacks += fresh;
      m_report.exports += fresh && m_exported;
      Trial(page, path, a, m_good, probe, m_good.at(probe));
      ++m_report.tops;
      if (!wrong.empty())
        fault(text, "the top of its range: " + wrong, [&] {
          const bool again = refusal(Trial(page, path, a, m_good, probe, text)) == wrong;
          Trial(page, path, a, m_good, probe, m_good.at(probe));
          return again;
        });
      if (!back.empty())
        fault(text, "the top of its range: " + back, [&] {
          const Outcome still = Trial(page, path, a, m_good, probe, text);
          const bool again = refusal(still).empty() && RoundTrip(page, path, a, probe, text) == back;
          Trial(page, path, a, m_good, probe, m_good.at(probe));
          return again;
        });
    }
  }

  // ---- the round trip of a value the module holds ----

  // With the module holding `text` (the action wrote it): the page made again on the module shows
  // it in the edit as typed, and where the edit's window has a configuration export, the keys of
  // the file that change with the value hold the text and importing the file writes it again.
  // The first difference, or nothing. The module holds the edit's own value again afterwards, or
  // still `text` (the caller writes the own value back).
  std::string RoundTrip(QWidget* page, const Path& path, const Action& a, Ref probe, const QString& text) {
    const double top = *Number(text);
    m_exported = false;
    // One of them shows the value as typed; a page that does not read them shows what they showed
    // as the window first opened.
    const std::map<Ref, QString> shown = ReadAgain(path, probe);
    if (std::getenv("KIV_SWEEP_VERBOSE") && shown.count(probe))
      std::printf("  read back edit %d#%d \"%s\": \"%s\"\n", probe.id, probe.nth, qPrintable(text), qPrintable(shown.at(probe)));
    const auto typed = [&](const auto& p) { return Number(p.second) == top; };
    if (std::none_of(shown.begin(), shown.end(), typed))
      for (const auto& [r, t] : shown)
        if (!t.isEmpty() && t != m_opened[r]) return "read back as \"" + t.toStdString() + "\"";
    const QString held = m_dir.file(QStringLiteral("held.ini")), own = m_dir.file(QStringLiteral("own.ini"));
    bool offered = false;
    InWindow(page, path, [&](QWidget* w) {
      if (auto p = ConfigPair(w); p.first) {
        offered = true;
        Export(p.first, held);
      }
    });
    if (!offered) return {};
    Trial(page, path, a, m_good, probe, m_good.at(probe));
    InWindow(page, path, [&](QWidget* w) {
      if (auto p = ConfigPair(w); p.first) Export(p.first, own);
    });
    // The keys that change with the value: each holds it as typed.
    const kiv::Profile h(held), o(own);
    bool exported = false;
    for (const QString& section : h.sections())
      for (const QString& key : h.keys(section)) {
        const QString value = h.getString(section, key);
        if (value == o.getString(section, key)) continue;
        if (value != text)
          return "exported as [" + section.toStdString() + "] " + key.toStdString() + "=" + value.toStdString();
        exported = true;
      }
    QFile::remove(own);
    if (!exported) return {};
    m_exported = true;
    // An import that writes, writes it as typed. (One that fills a window's list without writing
    // leaves the write to that list's own button.)
    Frames imported;
    InWindow(page, path, [&](QWidget* w) {
      if (auto p = ConfigPair(w); p.second) imported = Import(p.second, held);
    });
    if (!imported.empty() && !CarriesValue(imported, top)) return "imported from its export as " + Hex(imported).toStdString();
    return {};
  }

  static void Enter(QLineEdit* e) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &release);
  }

  // The texts of the edits of the probe's number in the page made again on the swept module, in
  // the window `path` reaches (a page made again may order its channels' copies otherwise).
  std::map<Ref, QString> ReadAgain(const Path& path, Ref probe) {
    std::map<Ref, QString> shown;
    CBaseDlgClass* again = MakeBasePage(m_code, m_address);
    if (!again) return shown;
    int quiet = 0;
    kiv::test::waitUntil([&] {
      quiet = SentFrames().empty() ? quiet + 1 : 0;
      return quiet >= 3 && !kiv::IsReading(again);
    }, 5000);
    InWindow(again, path, [&](QWidget* w) {
      for (const auto& [r, e] : Controls<QLineEdit>(w))
        if (r.id == probe.id && Usable(e, w)) shown[r] = e->text();
    });
    ClosePage(again);
    Writes(false);  // what the second page's opening sent is not the next action's
    return shown;
  }

  // The window's configuration export and import buttons (one parent), when it has them.
  static std::pair<QAbstractButton*, QAbstractButton*> ConfigPair(QWidget* w) {
    for (QAbstractButton* e : w->findChildren<QAbstractButton*>())
      if (e->text() == QStringLiteral("导出配置") && e->window() == w && Usable(e, w))
        for (QAbstractButton* i : e->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
          if (i->text() == QStringLiteral("导入配置") && Usable(i, w)) return {e, i};
    return {};
  }

  void Export(QAbstractButton* exporter, const QString& file) {
    QFile::remove(file);
    m_boxes.clear();
    m_boxes.answerPath(file);
    exporter->click();
    Writes();
    m_boxes.clear();
  }

  Frames Import(QAbstractButton* importer, const QString& file) {
    Writes(false);
    m_boxes.clear();
    m_boxes.answerPath(file);
    importer->click();
    Frames writes = Writes();
    m_boxes.clear();
    return writes;
  }

  static std::string PathKey(const Path& path) {
    std::string key;
    for (const Step& s : path) key += std::to_string(s.ref.id) + "." + std::to_string(s.ref.nth) + "=" + std::to_string(s.choose) + "/";
    return key;
  }

  // An edit whose change writes (an output): a text that is no number writes nothing.
  void ProbeChange(QWidget* page, const Path& path, const std::string& where, Ref probe) {
    for (const QString& text : {kNoNumber, QString()}) {
      std::map<Ref, QString> texts = m_good;
      texts[probe] = text;
      const Outcome o = Do(page, path, {Act::Change, probe}, texts, probe);
      ++m_report.actions;
      if (o.admitted && !o.writes.empty())
        m_report.faults.push_back(where + " edit " + std::to_string(probe.id) + " changed to \"" + text.toStdString() +
                                  "\" wrote " + Hex(o.writes).toStdString());
      if (o.admitted && !o.writes.empty() && std::getenv("KIV_SWEEP_VERBOSE"))
        std::printf("FAULT %s\n", m_report.faults.back().c_str());
    }
  }

  // Whether the action takes any edit of `group`: a text that is no number in all of them, then
  // "1" in those that hold 0 or nothing, change what it writes or show a box.
  bool Reacts(QWidget* page, const Path& path, const Action& a, const Outcome& base,
              const std::vector<Ref>& group) {
    if (group.empty()) return false;
    for (const QString& fill : {kNoNumber, QStringLiteral("1")}) {
      std::map<Ref, QString> texts = m_good;
      bool any = false;
      for (Ref r : group) {
        const std::optional<double> now = Number(m_good.at(r));
        if (fill == kNoNumber || !now || *now == 0) {
          texts[r] = fill;
          any = true;
        }
      }
      if (!any) continue;
      const Outcome o = Do(page, path, a, texts);
      ++m_report.actions;
      if (o.writes != base.writes || !NewBoxes(o, base).isEmpty()) return true;
    }
    return false;
  }

  // What a user can work in a window as it opens: its typable edits with their texts, its buttons
  // and its combos of more than one row.
  struct Scan {
    std::vector<Ref> edits, buttons, combos;
    std::map<Ref, QString> good;
  };
  Scan ScanWindow(QWidget* page, const Path& path) {
    Scan s;
    InWindow(page, path, [&](QWidget* w) {
      for (const auto& [r, e] : Controls<QLineEdit>(w))
        if (TypableEdit(e, w)) {
          s.edits.push_back(r);
          s.good[r] = e->text();
        }
      for (const auto& [r, b] : Controls<QAbstractButton>(w))
        // A mode's radio button, a channel's check box and a switch picture write their own state,
        // never an edit's text.
        if (Usable(b, w) && !qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b) &&
            !qobject_cast<kiv::StatePicture*>(b))
          s.buttons.push_back(r);
      for (const auto& [r, c] : Controls<QComboBox>(w))
        if (Usable(c, w) && c->count() > 1) s.combos.push_back(r);
    });
    return s;
  }

  // The buttons' writes that take edits of `probes` (each button once as the window opened, a
  // toggle pressed back), then Enter in the probes and their changes. `edits`: every typable edit.
  void SweepControls(QWidget* page, const Path& path, const std::string& where, const std::vector<Ref>& edits,
                     const std::vector<Ref>& probes, const std::vector<Ref>& buttons, std::vector<Ref>* openers) {
    for (Ref b : buttons) {
      const Action a{Act::Click, b};
      Outcome base = Do(page, path, a, m_good);
      ++m_report.actions;
      if (base.opened) {
        if (openers) openers->push_back(b);
        continue;
      }
      // Refused as the window opened (an edit left empty, a value the range box excludes): once
      // more with a number inside the range in every such edit.
      if (base.writes.empty() && !probes.empty())
        if (const auto range = NamedRange(base.boxes)) {
          const double inside = range->first <= 1 && range->second >= 1 ? 1 : std::ceil(range->first);
          bool changed = false;
          for (auto& [r, text] : m_good) {
            const std::optional<double> v = Number(text);
            if (v && *v >= range->first && *v <= range->second) continue;
            text = QString::number(inside, 'f', 0);
            changed = true;
          }
          if (changed) base = Do(page, path, a, m_good);
        }
      if (base.writes.empty() || probes.empty()) continue;
      const Outcome again = Do(page, path, a, m_good);
      const bool toggles = again.writes != base.writes;  // two clicks: back where the first found it
      // A button that keeps a state of the module's (a channel's enable box, a reverse box) writes
      // that state, which the page's pollers also set from the module: what it writes does not
      // follow an edit's text, and a busy machine makes "faults" of the state it finds. A start/stop
      // toggle is pressed back by the action itself and swept.
      if (toggles) continue;
      if (!Reacts(page, path, a, base, probes)) continue;
      // The edits beside the button one by one, the others as a group first.
      std::vector<Ref> near, far;
      InWindow(page, path, [&](QWidget* w) {
        QWidget* box = Find<QAbstractButton>(w, b) ? Find<QAbstractButton>(w, b)->parentWidget() : nullptr;
        for (Ref r : probes) (Find<QLineEdit>(w, r)->parentWidget() == box ? near : far).push_back(r);
      });
      if (far.size() > 1 && near.size() + far.size() > 2 && !Reacts(page, path, a, base, far)) far.clear();
      for (const std::vector<Ref>* group : {&near, &far})
        for (Ref r : *group) ProbeEdit(page, path, where, a, base, r);
    }
    if (probes.empty()) return;
    // Enter in every edit at once: the edits whose Enter writes are taken one by one.
    const Outcome entered = Do(page, path, {Act::EnterAll, {}}, m_good);
    ++m_report.actions;
    if (!entered.writes.empty())
      for (Ref r : probes) {
        const Action enter{Act::Enter, r};
        const Outcome base = Do(page, path, enter, m_good);
        ++m_report.actions;
        if (!base.writes.empty()) ProbeEdit(page, path, where, enter, base, r);
      }
    // The changes: every edit at once, one by one only when something was written.
    for (const QString& text : {kNoNumber, QString()}) {
      std::map<Ref, QString> texts = m_good;
      for (Ref r : edits) texts[r] = text;
      const Outcome o = Do(page, path, {Act::None, {}}, texts);
      ++m_report.actions;
      if (!o.writes.empty()) {
        for (Ref r : probes) ProbeChange(page, path, where, r);
        break;
      }
    }
  }

  // Each row of each combo chosen in turn: the edits a row shows that the window did not offer as
  // it opened (one of each number) are swept with the buttons that row brought (all of them when
  // it brought none).
  // Combos of the same rows (one per channel or tab, made from one table) are chosen once, in the
  // first of them; the combo is set back to the row it showed afterwards.
  void SweepModes(QWidget* page, const Path& path, const std::string& where, const Scan& plain) {
    std::set<int> seenIds;
    for (Ref e : plain.edits) seenIds.insert(e.id);
    std::set<Ref> seenButtons(plain.buttons.begin(), plain.buttons.end());
    std::set<QString> kinds;
    // The combos as they are by now: a page may offer them only once its first reads are in.
    for (Ref c : ScanWindow(page, path).combos) {
      QStringList rows;
      int first = -1;
      InWindow(page, path, [&](QWidget* w) {
        if (auto* combo = Find<QComboBox>(w, c)) {
          for (int i = 0; i < combo->count(); ++i) rows << combo->itemText(i);
          first = combo->currentIndex();
        }
      });
      if (rows.isEmpty() || !kinds.insert(rows.join(QLatin1Char('\n'))).second) continue;
      for (int i = 0; i < int(rows.size()); ++i) {
        if (i == first) continue;
        Path chosen = path;
        chosen.push_back({c, i});
        const Scan s = ScanWindow(page, chosen);
        // An edit of a number already swept is another channel's copy of that edit: not again.
        std::vector<Ref> fresh, brought;
        for (Ref e : s.edits)
          if (seenIds.insert(e.id).second) fresh.push_back(e);
        for (Ref b : s.buttons)
          if (seenButtons.insert(b).second) brought.push_back(b);
        if (fresh.empty()) continue;
        ++m_report.modes;
        m_good = m_opened = s.good;
        SweepControls(page, chosen, where + " [" + std::to_string(c.id) + "=" + std::to_string(i) + "]", s.edits,
                      fresh, brought.empty() ? s.buttons : brought, nullptr);
      }
      if (first >= 0) {
        Path back = path;
        back.push_back({c, first});
        InWindow(page, back, [](QWidget*) {});
      }
    }
    m_good = m_opened = plain.good;
  }

  void SweepWindow(QWidget* page, const Path& path, const std::string& where) {
    ++m_report.windows;
    const Scan plain = ScanWindow(page, path);
    m_good = m_opened = plain.good;
    std::vector<Ref> openers;
    SweepControls(page, path, where, plain.edits, plain.edits, plain.buttons, &openers);
    m_good = m_opened = plain.good;
    SweepModes(page, path, where, plain);
    if (path.size() >= kDepth) return;
    for (Ref o : openers) {
      Path deeper = path;
      deeper.push_back({o});
      SweepWindow(page, deeper, where + " > " + std::to_string(o.id));
      m_good = m_opened = plain.good;
    }
  }

  static constexpr size_t kDepth = 2;
  std::map<Ref, QString> m_good;    // the texts of the window's edits as it opened
  std::map<Ref, QString> m_opened;  // those texts before the sweep changed any
  int m_address = 0;                // the swept page's module
  uint32_t m_code = 0;              // and its row's code
  std::set<std::tuple<std::string, Ref, QString>> m_readBack;  // (window, edit, value) read back
  bool m_exported = false;  // the last round trip's value was in the window's export
  kiv::test::TempDir m_dir;
  Report m_report;

  static constexpr int kQuietMs = 15;
  static constexpr int kSettleBoundMs = 3000;
};

// The page classes in shards that ctest runs side by side, each well inside a test's time-out.
constexpr int kShards = 16;

// Faults seen and left to the pages' own change: data/edit-write-kept.tsv.

TEST_P(EditWriteSweep, EveryEditAWriteReachesRefusesWhatTheModuleCannotHold) {
  QElapsedTimer clock;
  clock.start();
  const char* only = std::getenv("KIV_SWEEP_ONLY");  // one page class, when looking at one
  std::set<std::string> swept;  // a class's rows differ by model text, not by what they write
  std::set<std::string> here;   // the classes of this shard
  for (const kiv::test::BusModule& m : std::vector<kiv::test::BusModule>(m_modules)) {
    const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
    if (only && std::strcmp(only, row.className) != 0) continue;
    if (!swept.insert(row.className).second) continue;
    if (int(swept.size() - 1) % kShards != GetParam()) continue;
    here.insert(row.className);
    CBaseDlgClass* page = MakeBasePage(m.code, m.address);
    ASSERT_NE(page, nullptr) << row.className;
    // Its first reads over (out of its reading state and the line quiet a moment): a page may
    // offer its combos only once they are in.
    int quiet = 0;
    kiv::test::waitUntil([&] {
      quiet = SentFrames().empty() ? quiet + 1 : 0;
      return quiet >= 3 && !kiv::IsReading(page);
    }, 5000);
    kiv::test::processEvents();
    const qint64 started = clock.elapsed();
    const Report before = m_report;
    m_address = m.address;
    m_code = m.code;
    SweepWindow(page, {}, std::string(row.className) + " (" + row.model + ")");
    ClosePage(page);
    // What the sweep reached of each page (the pairs per page class, for a look at its reach).
    std::printf("PAGE %s %d pairs %d modes %d good %lld ms\n", row.className, m_report.pairs - before.pairs,
                m_report.modes - before.modes, m_report.goods - before.goods,
                static_cast<long long>(clock.elapsed() - started));
  }
  kiv::test::KeptFaults("edit-write-kept.tsv").Check(m_report.faults, here);
  // The sweep found its edits: a change that hides them all from it fails here, not silently.
  if (!only) {
    EXPECT_GT(m_report.pairs, 5);
  }
  std::printf("edit sweep: %d windows, %d modes, %d actions, %d edit-action pairs, %d good values, %d range tops, "
              "%d read back, %d exported, %lld ms\n",
              m_report.windows, m_report.modes, m_report.actions, m_report.pairs, m_report.goods, m_report.tops,
              m_report.readBacks, m_report.exports, static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Shards, EditWriteSweep, ::testing::Range(0, kShards));

}  // namespace
