/*
 * Turns column tables into laid-out Qt controls, and builds the single rows and groups that pages
 * repeat. For each cell channelGrid has makeCell create the widget, then numbers it, shapes it,
 * hands it to the column's init and places it. valueEdit and edit pass a one-off Column to the
 * same shape(), so single edits behave like those in a grid. Widgets belong to their Qt parent;
 * Grid only keeps pointers to them.
 */
#include "platform/Form.h"
#include "platform/DigitEdit.h"

#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kiv::form {
namespace {

QWidget* makeCell(const Column& c, int ch, QWidget* parent) {
  // textOf wins over text; a combo or picture uses neither and is left to init.
  const QString text = c.textOf ? c.textOf(ch) : QString::fromUtf8(c.text);
  switch (c.kind) {
    case Kind::Label: return new QLabel(text, parent);
    case Kind::Value: return new QLineEdit(text, parent);
    case Kind::Edit: return new QLineEdit(text, parent);
    case Kind::Combo: return new QComboBox(parent);
    case Kind::Button: return new QPushButton(text, parent);
    case Kind::Toggle: return new Toggle(text, QString::fromUtf8(c.onText), parent);
    case Kind::Check: return new QCheckBox(text, parent);
    case Kind::Picture: return new StatePicture(parent);
  }
  return nullptr;
}

void shape(QWidget* w, const Column& c) {
  const QFont f = w->font();
  // Units are converted with the widget's own font, and a dimension left at 0 is not fixed.
  if (c.width > 0 && c.height > 0) w->setFixedSize(dluX(f, c.width), dluY(f, c.height));
  else if (c.width > 0) w->setFixedWidth(dluX(f, c.width));
  else if (c.height > 0) w->setFixedHeight(dluY(f, c.height));
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (c.align) e->setAlignment(c.align);
    if (c.kind == Kind::Value) {
      e->setReadOnly(true);
      // A click can still focus the edit to select its text, but Tab skips it.
      e->setFocusPolicy(Qt::ClickFocus);
    }
  } else if (auto* l = qobject_cast<QLabel*>(w); l && c.align) {
    l->setAlignment(c.align);
  }
}

int idOf(const Column& c, int ch) {
  if (c.idOf) return c.idOf(ch);
  // ids is indexed by channel, not by row: with first = 1 the top row takes ids[1]. A channel
  // outside the table gets 0, which means no number.
  return ch >= 0 && size_t(ch) < c.ids.size() ? c.ids[size_t(ch)] : 0;
}

}  // namespace

QWidget* Grid::cell(int row, int column) const {
  // Row and column leave out headings and row labels: with first = 1, channel 3 is row 2.
  if (row < 0 || row >= count() || column < 0 || size_t(column) >= m_cells[size_t(row)].size()) return nullptr;
  return m_cells[size_t(row)][size_t(column)];
}

Grid channelGrid(QWidget* parent, std::span<const Column> columns, int count, const GridOptions& o) {
  Grid g;
  const QFont f = parent->font();
  g.m_layout = new QGridLayout;
  g.m_layout->setHorizontalSpacing(dluX(f, o.hSpacing));
  g.m_layout->setVerticalSpacing(dluY(f, o.vSpacing));
  const int lead = *o.rowLabel ? 1 : 0;
  // With topRows = 1 and headings on, the headings sit in grid row 1 and the first channel in row
  // 2; without headings that channel moves up to row 1.
  g.m_firstRow = o.topRows + (o.headings ? 1 : 0);
  if (o.headings) {
    for (size_t c = 0; c < columns.size(); ++c) {
      // A skipped heading leaves its cell empty, and later headings still stand over their own
      // columns.
      if (!*columns[c].heading && !columns[c].headingId) continue;
      auto* head = new QLabel(QString::fromUtf8(columns[c].heading), parent);
      head->setAlignment(Qt::AlignCenter);
      if (columns[c].headingId) setControlId(head, columns[c].headingId);
      g.m_layout->addWidget(head, o.topRows, int(c) + lead);
    }
  }
  for (int row = 0; row < count; ++row) {
    const int ch = o.first + row;
    const int r = g.gridRow(row);
    if (lead) g.m_layout->addWidget(new QLabel(QString::fromUtf8(o.rowLabel).arg(ch), parent), r, 0);
    std::vector<QWidget*>& cells = g.m_cells.emplace_back();
    for (size_t c = 0; c < columns.size(); ++c) {
      QWidget* w = makeCell(columns[c], ch, parent);
      if (const int id = idOf(columns[c], ch)) setControlId(w, id);
      shape(w, columns[c]);
      // Runs after numbering and shaping, so init can look at the number and override the size,
      // alignment or read-only state.
      if (columns[c].init) columns[c].init(w, ch);
      g.m_layout->addWidget(w, r, int(c) + lead);
      cells.push_back(w);
    }
    if (o.rowHeight > 0) g.m_layout->setRowMinimumHeight(r, dluY(f, o.rowHeight));
  }
  return g;
}

Toggle::Toggle(const QString& offText, const QString& onText, QWidget* parent)
    : QPushButton(offText, parent), m_offText(offText), m_onText(onText) {}

void Toggle::setOn(bool on) {
  m_bOn = on;
  setText(on ? m_onText : m_offText);
}

Toggle* toggleItem(QWidget* dlg, int id) { return itemAs<Toggle>(dlg, id); }

QGroupBox* outerGroup(QWidget* page, const QString& caption, int id) {
  auto* outer = new QGroupBox(caption, page);
  if (id > 0) setControlId(outer, id);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(outer);
  // Without the stretch the group box could grow to fill the page's height.
  layout->addStretch(1);
  return outer;
}

QLineEdit* valueEdit(int id, QWidget* parent, int width, Qt::Alignment align) {
  auto* e = makeControl<QLineEdit>(id, parent);
  shape(e, Column{.kind = Kind::Value, .width = width, .align = align});
  return e;
}

QLineEdit* edit(int id, QWidget* parent, int width, Qt::Alignment align, const QString& text) {
  auto* e = makeControl<QLineEdit>(id, text, parent);
  shape(e, Column{.kind = Kind::Edit, .width = width, .align = align});
  return e;
}

QLineEdit* digitsOnly(QLineEdit* e) {
  // The validator filters what is typed, not setText(), and accepts an empty text. The edit is its
  // parent and deletes it.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  return e;
}

QPushButton* button(int id, const QString& text, QWidget* parent) { return makeControl<QPushButton>(id, text, parent); }

void labelledRow(QGridLayout* grid, int row, const QString& caption, std::initializer_list<QWidget*> controls) {
  QWidget* parent = grid->parentWidget();
  // A grid not yet installed on a widget has no parent widget, so the caption borrows the parent
  // of the first control that has one.
  for (QWidget* c : controls)
    if (c && !parent) parent = c->parentWidget();
  grid->addWidget(new QLabel(caption, parent), row, 0);
  int column = 1;
  for (QWidget* c : controls) {
    // A null control still uses up its column: {a, null, b} puts a in column 1 and b in column 3.
    if (c) grid->addWidget(c, row, column);
    ++column;
  }
}

MaskRow hexMaskRow(QGridLayout* grid, int row, const QString& caption, int shownId, int inputId, int buttonId,
                   const QString& buttonText, int width) {
  QWidget* parent = grid->parentWidget();
  // Braced initialisers are evaluated left to right, so the input is created before the button and
  // precedes it in the default tab order.
  MaskRow m{valueEdit(shownId, parent, width), edit(inputId, parent, width), button(buttonId, buttonText, parent)};
  labelledRow(grid, row, caption, {m.shown, m.input, m.set});
  return m;
}

}  // namespace kiv::form
