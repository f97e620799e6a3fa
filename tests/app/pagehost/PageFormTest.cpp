// Every page's form against the expected controls of its form (data/page-controls.tsv): each
// factory row's page, made on its simulated module, after its first reads and with every tab shown,
// control by control (number, kind, caption), with its group boxes and headings. A difference
// passes only when data/page-controls-kept.tsv keeps it with a reason (or lists it as open); a line that no longer
// matches a difference fails, so a mended difference leaves the list.
//
// KIV_FORM_DIFFS=1 lists every difference; KIV_FORM_DIFFS_FILE=PATH writes the list to PATH;
// KIV_FORM_SHOTS=DIR saves a picture of each page checked there.
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/app/pagehost/PageControls.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {
namespace page_form_test {

using kiv::test::kFamilies;
using kiv::test::ShowEveryTab;

struct Expected {
  int id = 0;  // 0: an unnumbered group box or heading
  QString kind;
  QString caption;  // empty: none given
};

// Differences by kind, in the order they are reported.
const char* const kDifferenceKinds[] = {"missing id",        "extra id",          "kind differs",    "caption differs",
                                        "missing group box", "extra group box", "missing heading"};

struct Difference {
  QString family, className, kind, subject, detail;
  QString line() const {
    return QStringLiteral("%1\t%2\t%3\t%4").arg(className, kind, subject, detail).replace('\n', QStringLiteral("\\n"));
  }
};

// A kept line whose reason starts with "open:" lists a difference not judged yet: it passes, and
// the summary counts it as open.
struct Kept {
  QString className, kind, subject, reason;
  int used = 0;
  bool open() const { return reason.startsWith(QStringLiteral("open:")); }
  // "listed:" names a difference mended elsewhere: the line may outlive it.
  bool elsewhere() const { return reason.startsWith(QStringLiteral("listed:")); }
  bool matches(const Difference& d) const {
    return (className == "*" || className == d.className) && kind == d.kind && (subject == "*" || subject == d.subject);
  }
};

using kiv::test::DataLines;

std::map<unsigned, std::vector<Expected>> ExpectedForms() {
  std::map<unsigned, std::vector<Expected>> forms;
  const QStringList lines = DataLines("page-controls.tsv");
  for (const QString& line : lines.mid(1)) {  // after the heading row
    const QStringList f = line.split('\t');
    if (f.size() < 4) continue;
    QString caption = f[3] == "-" ? QString() : f[3];
    caption.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    forms[f[0].toUInt()].push_back({f[1].toInt(), f[2], caption});
  }
  return forms;
}

std::vector<Kept> KeptDifferences() {
  std::vector<Kept> kept;
  for (const QString& line : DataLines("page-controls-kept.tsv")) {
    const QStringList f = line.split('\t');
    if (f.size() >= 4 && !f[3].trimmed().isEmpty()) kept.push_back({f[0], f[1], f[2], f[3]});
    else ADD_FAILURE() << "kept line without a reason: " << line.toStdString();
  }
  return kept;
}

// A text as the form compares it: no mnemonic marks, no blanks, full-width colons and brackets as
// their plain forms.
QString Plain(QString s) {
  s.remove('&');
  s.replace(QChar(0xFF1A), ':').replace(QChar(0xFF08), '(').replace(QChar(0xFF09), ')').replace(QChar(0xFF0C), ',');
  QString out;
  for (const QChar c : s)
    if (!c.isSpace()) out += c;
  return out;
}

QString KindOf(const QWidget* w) {
  if (qobject_cast<const QCheckBox*>(w)) return "check";
  if (qobject_cast<const QRadioButton*>(w)) return "radio";
  if (qobject_cast<const kiv::StatePicture*>(w)) return "image";
  if (qobject_cast<const QAbstractButton*>(w)) return "button";
  if (qobject_cast<const QComboBox*>(w)) return "combo";
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
    return "edit";
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->pixmap().isNull() ? "static" : "image";
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title().isEmpty() ? "frame" : "group";
  if (qobject_cast<const QAbstractItemView*>(w)) return "list";
  if (qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w)) return "tab";
  if (qobject_cast<const QProgressBar*>(w)) return "progress";
  if (qobject_cast<const QSlider*>(w)) return "slider";
  if (qobject_cast<const QFrame*>(w)) return "frame";
  return "panel";
}

bool KindsAgree(const QString& expected, const QWidget* w) {
  const QString found = KindOf(w);
  if (expected == found) return true;
  // The platform's state picture stands for a bitmap static, a bitmap push button and a push-like
  // bitmap check box alike.
  if (qobject_cast<const kiv::StatePicture*>(w)) return expected == "button" || expected == "check" || expected == "static";
  // A push-like check box is a checkable push button.
  if (expected == "check")
    if (auto* b = qobject_cast<const QPushButton*>(w)) return b->isCheckable();
  if (expected == "frame") return found == "group" || found == "panel";
  if (expected == "group") return found == "frame";
  if (expected == "static") return found == "image";
  if (expected == "image") return found == "static";
  if (expected == "spin") return found == "edit";
  return false;
}

// The text a control shows; a bitmap button shows its bitmap, not its text.
QString CaptionOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->icon().isNull() ? b->text() : QString();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return {};
}

bool HasCaption(const QString& kind) {
  return kind == "button" || kind == "check" || kind == "radio" || kind == "group" || kind == "static";
}

// Whether item(page, ...) reaches the widget (it is not inside a child dialog of the page): asked
// with a number of its own for the moment.
bool Reaches(QWidget* page, QWidget* w) {
  constexpr int kProbe = 0x7FFF0001;
  const int id = kiv::controlId(w);
  auto* button = qobject_cast<QPushButton*>(w);
  const bool autoDefault = button && button->autoDefault();
  kiv::setControlId(w, kProbe);
  const bool reached = kiv::item(page, kProbe) == w;
  kiv::setControlId(w, id);
  if (button) button->setAutoDefault(autoDefault);
  return reached;
}

// The page's own widgets: those not inside a child dialog of it (a tab's sub-dialog, a row dialog).
// A widget is a child dialog when its own children are out of the page's reach.
QList<QWidget*> OwnWidgets(QWidget* page) {
  QList<QWidget*> own;
  QList<QWidget*> open{page};
  while (!open.isEmpty()) {
    QWidget* w = open.takeLast();
    for (QObject* o : w->children()) {
      auto* c = qobject_cast<QWidget*>(o);
      if (!c) continue;
      own << c;
      if (QWidget* first = c->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly); first && Reaches(page, first))
        open << c;
    }
  }
  return own;
}

void Compare(QWidget* page, const std::vector<Expected>& form, const QString& family, const QString& className,
             std::vector<Difference>& out) {
  auto add = [&](const char* kind, const QString& subject, const QString& detail) {
    out.push_back({family, className, kind, subject, detail});
  };
  // Numbered controls of the page itself, and those of the panels and sub-dialogs it holds (a
  // control the form gives may sit in a panel the page places).
  QMap<int, QWidget*> numbered, inside;
  for (QWidget* w : page->findChildren<QWidget*>())
    if (const int id = kiv::controlId(w); id > 0 && !inside.contains(id)) inside.insert(id, w);
  QSet<QString> groupTitles, unnumberedGroups, headings, insideTitles;
  for (QGroupBox* g : page->findChildren<QGroupBox*>()) insideTitles << Plain(g->title());
  for (QWidget* w : OwnWidgets(page)) {
    const int id = kiv::controlId(w);
    if (id > 0 && !numbered.contains(id)) numbered.insert(id, w);
    if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
      groupTitles << Plain(g->title());
      if (id <= 0) unnumberedGroups << Plain(g->title());  // numbered ones are held by their number
    }
    if (auto* l = qobject_cast<QLabel*>(w)) headings << Plain(l->text());
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
      for (int c = 0; c < v->model()->columnCount(); ++c)
        headings << Plain(v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) headings << Plain(t->tabText(i));
  }
  QSet<int> expectedIds;
  QSet<QString> expectedGroups;
  bool anyNumbered = false, anyGroup = false;
  for (const Expected& e : form) {
    if (e.id > 0) {
      anyNumbered = true;
      expectedIds << e.id;
    }
    if ((e.kind == "group") && !e.caption.isEmpty()) {
      anyGroup = true;
      expectedGroups << Plain(e.caption);
    }
  }
  for (const Expected& e : form) {
    if (e.id == 0) {
      if (e.kind == "group" && !groupTitles.contains(Plain(e.caption)) && !insideTitles.contains(Plain(e.caption)))
        add("missing group box", e.caption, {});
      if (e.kind == "heading" && !headings.contains(Plain(e.caption))) add("missing heading", e.caption, {});
      continue;
    }
    const QString id = QString::number(e.id);
    QWidget* w = numbered.value(e.id, inside.value(e.id));
    if (!w) {
      add("missing id", id, QStringLiteral("%1 \"%2\"").arg(e.kind, e.caption));
      continue;
    }
    const QString kind = KindOf(w);
    if (!KindsAgree(e.kind, w)) {
      add("kind differs", id, QStringLiteral("%1, page has %2 (%3)").arg(e.kind, kind, w->metaObject()->className()));
      continue;
    }
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!e.caption.isEmpty() && HasCaption(e.kind) && HasCaption(kind) && !(button && !button->icon().isNull()) &&
        Plain(CaptionOf(w)) != Plain(e.caption))
      add("caption differs", id, QStringLiteral("\"%1\", page has \"%2\"").arg(e.caption, CaptionOf(w)));
  }
  // A table naming fewer than half the page's numbered controls lists only those its code uses.
  int named = 0;
  for (const int id : expectedIds) named += numbered.contains(id) ? 1 : 0;
  auto namedByCaption = [&](const QWidget* w) {  // a group box the form gives by its caption only
    auto* g = qobject_cast<const QGroupBox*>(w);
    return g && expectedGroups.contains(Plain(g->title()));
  };
  if (anyNumbered && 2 * named >= int(numbered.size()))
    for (auto it = numbered.cbegin(); it != numbered.cend(); ++it)
      if (!expectedIds.contains(it.key()) && !namedByCaption(it.value()))
        add("extra id", QString::number(it.key()),
            QStringLiteral("%1 \"%2\"").arg(KindOf(it.value()), CaptionOf(it.value()).left(40)));
  if (anyGroup)
    for (const QString& title : unnumberedGroups)
      if (!expectedGroups.contains(title)) add("extra group box", title, {});
}

class PageForms : public kiv::test::AllPagesHost {};

TEST_F(PageForms, EveryPageHoldsTheControlsOfItsForm) {
  ASSERT_EQ(std::size(kFamilies), kiv::pages::FamilyCreatorTables().size());
  const auto forms = ExpectedForms();
  ASSERT_FALSE(forms.empty());
  std::vector<Kept> kept = KeptDifferences();
  QMap<QString, QString> familyOf;
  for (size_t t = 0; t < std::size(kFamilies); ++t)
    for (const kiv::pages::PageCreatorEntry& e : kiv::pages::FamilyCreatorTables()[t])
      familyOf.insert(e.className, kFamilies[t]);

  std::vector<Difference> diffs;
  QMap<QString, int> pagesOf, checkedOf;
  for (const Made& m : m_rows) {
    SCOPED_TRACE(m.row->className);
    const QString family = familyOf.value(m.row->className);
    ++pagesOf[family];
    const auto form = forms.find(m.row->templateId);
    if (form == forms.end()) continue;
    ++checkedOf[family];
    QWidget* page = ShowSettled(m.address, m.row->code);
    ASSERT_NE(page, nullptr);
    ShowEveryTab(page);
    Settled();  // the reads a tab starts
    Compare(page, form->second, family, m.row->className, diffs);
    if (const QString shots = qEnvironmentVariable("KIV_FORM_SHOTS"); !shots.isEmpty())
      page->grab().save(shots + '/' + m.row->className + ".png");
    m_host->DestroyModulePage(kCom, m.address);
  }

  // Counts per family: all differences, and those open (not listed, or listed as open).
  QMap<QString, QMap<QString, int>> all, open;
  QStringList unlisted;
  for (const Difference& d : diffs) {
    ++all[d.family][d.kind];
    const Kept* by = nullptr;
    for (Kept& k : kept)
      if (k.matches(d)) {
        ++k.used;
        if (!by) by = &k;
      }
    if (!by) unlisted << d.line();
    if (!by || by->open()) ++open[d.family][d.kind];
  }
  std::printf("%-22s %5s %7s", "family", "pages", "checked");
  for (const char* k : kDifferenceKinds) std::printf(" %9.9s", k);
  std::printf("   (differences, of them open)\n");
  for (const QString& f : pagesOf.keys()) {
    std::printf("%-22s %5d %7d", qPrintable(f), pagesOf[f], checkedOf[f]);
    for (const char* k : kDifferenceKinds)
      std::printf(" %9s", qPrintable(QStringLiteral("%1/%2").arg(all[f][k]).arg(open[f][k])));
    std::printf("\n");
  }
  const bool verbose = qEnvironmentVariableIntValue("KIV_FORM_DIFFS") != 0;
  const QString listFile = qEnvironmentVariable("KIV_FORM_DIFFS_FILE");
  if (!listFile.isEmpty()) {
    QFile f(listFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QTextStream s(&f);
      s.setEncoding(QStringConverter::Utf8);
      for (const Difference& d : diffs) s << d.family << '\t' << d.line() << '\n';
    }
  }
  if (verbose)
    for (const Difference& d : diffs) std::printf("%s\t%s\n", qPrintable(d.family), qPrintable(d.line()));
  for (const QString& line : unlisted) ADD_FAILURE() << "neither kept nor open: " << line.toStdString();
  for (const Kept& k : kept)
    if (!k.used && !k.elsewhere())
      ADD_FAILURE() << "kept line matches no difference: " << k.className.toStdString() << ' ' << k.kind.toStdString()
                    << ' ' << k.subject.toStdString();
}

}  // namespace page_form_test
}  // namespace
