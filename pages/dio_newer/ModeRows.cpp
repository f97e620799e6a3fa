/*
 * Turns a table of rows into a grid of controls and notes which control belongs to which group, so
 * that a mode change only has to show or hide widgets. BuildModeRows comes first, because it sizes
 * and fills the lists that ShowModeGroups walks.
 */
#include "pages/dio_newer/ModeRows.h"

#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kiv::dio_newer {

namespace {
namespace mode_rows {

QWidget* MakeCell(QWidget* parent, const ModeCell& cell) {
  namespace form = kiv::form;
  const QString text = QString::fromUtf8(cell.text);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  switch (cell.kind) {
    case form::Kind::Edit:
      return form::edit(cell.id, parent, cell.width, right);
    case form::Kind::Value:
      return form::valueEdit(cell.id, parent, cell.width, right);
    case form::Kind::Button:
      return form::button(cell.id, text, parent);
    case form::Kind::Check:
      return kiv::makeControl<QCheckBox>(cell.id, text, parent);
    case form::Kind::Combo: {
      auto* combo = kiv::makeControl<QComboBox>(cell.id, parent);
      if (cell.width) combo->setMinimumWidth(kiv::dluX(parent->font(), cell.width));
      return combo;
    }
    case form::Kind::Picture:
      return kiv::makeControl<kiv::StatePicture>(cell.id, parent);
    default:
      // A label with id 0 is made directly, without a control id.
      return cell.id ? kiv::makeControl<QLabel>(cell.id, text, parent) : new QLabel(text, parent);
  }
}

}  // namespace mode_rows
}  // namespace

QGridLayout* BuildModeRows(QWidget* parent, std::span<const ModeRow> rows, int groupCount, ModeGroups& groups) {
  using namespace mode_rows;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kiv::dluX(parent->font(), 4));
  grid->setVerticalSpacing(kiv::dluY(parent->font(), 2));
  // Drops the lists of an earlier build, then makes one empty list per group, so groups without
  // rows are valid too.
  groups.assign(size_t(groupCount), {});
  int r = 0;
  for (const ModeRow& row : rows) {
    if (row.group == kSeparatorLine) {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      grid->addWidget(line, r++, 0, 1, 6);
      continue;
    }
    int column = 0;
    for (const ModeCell& cell : row.cells) {
      // The first null text ends the row, so an edit or picture also needs a non-null text,
      // although MakeCell does not show it.
      if (!cell.text) break;
      QWidget* w = MakeCell(parent, cell);
      grid->addWidget(w, r, column++, Qt::AlignLeft | Qt::AlignVCenter);
      // The group number is used as an index here and must lie in 0..groupCount-1.
      if (row.group != kAlwaysShown) groups[size_t(row.group)].push_back(w);
    }
    ++r;
  }
  // The five possible cells use columns 0..4; the empty column 5 and the row after the last take
  // the spare space, which keeps the controls packed at the top left.
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(r, 1);
  return grid;
}

// Bit g stands for group g: mask 5 (binary 101) shows groups 0 and 2 and hides the others. The
// 32-bit mask limits a table to 32 groups.
void ShowModeGroups(const ModeGroups& groups, uint32_t mask) {
  for (size_t g = 0; g < groups.size(); ++g)
    for (QWidget* w : groups[g]) w->setVisible((mask >> g) & 1u);
}

}  // namespace kiv::dio_newer
