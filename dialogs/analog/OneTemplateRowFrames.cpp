// The one-template settings whose template frames each row: the read interval with its hint (the
// start and stop buttons beside the frame), and below both the safe-communication time.
#include "dialogs/analog/COneTemplatePage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace one_template_row_frames {

using namespace kiv::one_template;
constexpr int kEditW = 48, kHintW = 54;  // dialog units

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// An untitled frame with one row of controls.
QHBoxLayout* RowFrame(QWidget* parent, QGridLayout* grid, int row, int columns) {
  auto* frame = new QGroupBox(parent);
  auto* line = new QHBoxLayout(frame);
  grid->addWidget(frame, row, 0, 1, columns);
  return line;
}

// Caption, edit and unit, as the template's row starts.
void AddNumberRow(QHBoxLayout* line, const char* caption, int edit, const char* unit) {
  QWidget* frame = line->parentWidget();
  line->addWidget(new QLabel(Utf8(caption), frame));
  line->addWidget(kiv::form::edit(edit, frame, kEditW));
  line->addWidget(new QLabel(Utf8(unit), frame));
}

}  // namespace one_template_row_frames
}  // namespace

void COneTemplatePage::BuildFramedRows(QWidget* parent, QGridLayout* grid) {
  using namespace one_template_row_frames;
  const SOneTemplateIds& id = m_Model.ids;
  QHBoxLayout* interval = RowFrame(parent, grid, 0, 1);
  AddNumberRow(interval, "读数间隔", id.interval, m_Model.intervalUnit);
  if (m_Model.intervalHint) {  // two lines, as the template's static
    auto* hint = new QLabel(QStringLiteral("读数间隔需大于理论值"), interval->parentWidget());
    hint->setWordWrap(true);
    hint->setFixedWidth(kiv::dluX(hint->font(), kHintW));
    interval->addWidget(hint);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(id.start, QStringLiteral("开始采集"), parent));
  buttons->addWidget(kiv::form::button(id.stop, QStringLiteral("停止采集"), parent));
  grid->addLayout(buttons, 0, 1);
  if (m_Model.safeTime) {
    QHBoxLayout* safe = RowFrame(parent, grid, 1, 2);
    AddNumberRow(safe, "安全通信时间", id.safeTime, "*0.1s");
    safe->addWidget(kiv::form::button(id.setSafeTime, QStringLiteral("设置"), safe->parentWidget()));
    safe->addWidget(new QLabel(Utf8(m_Model.safeTimeRange), safe->parentWidget()));
    safe->addStretch(1);
  }
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(2, 1);
}
