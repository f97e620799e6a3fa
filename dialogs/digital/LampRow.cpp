/*
 * Lays out a two-row grid with one column per channel, the channel's name above its lamp, and
 * makes sunken separator lines. The widgets are children of the given parent, but the grid is
 * returned without an owner, so the caller must install it in a layout or widget.
 */
#include "dialogs/digital/LampRow.h"

#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace kiv::digital {

namespace {
namespace lamp_row {

constexpr int kLampColumnWidth = 22;  // dialog units
}  // namespace lamp_row
}

QGridLayout* LampRow(QWidget* parent, const QString& caption, const QString& prefix, int firstId, int count,
                     const LampPictures& pictures) {
  using namespace lamp_row;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kiv::dluX(parent->font(), 2));
  // The caption spans both rows in column 0, which is why channel ch sits in column ch + 1.
  grid->addWidget(new QLabel(caption, parent), 0, 0, 2, 1, Qt::AlignVCenter);
  for (int ch = 0; ch < count; ++ch) {
    auto* label = new QLabel(prefix + QString::number(ch), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(kiv::dluX(parent->font(), kLampColumnWidth));
    auto* lamp = kiv::makeControl<kiv::StatePicture>(firstId + ch, parent);
    lamp->setPictures(pictures.on, pictures.off, pictures.unknown);
    grid->addWidget(label, 0, ch + 1);
    grid->addWidget(lamp, 1, ch + 1, Qt::AlignCenter);
  }
  // The empty column after the last lamp takes the spare width, keeping the lamps packed to the
  // left.
  grid->setColumnStretch(count + 1, 1);
  return grid;
}

QWidget* SeparatorLine(QWidget* parent, Qt::Orientation orientation) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace kiv::digital
