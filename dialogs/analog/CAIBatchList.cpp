/*
 * Connects a batch list to the parameter window's shared AI records, display formats and live
 * rows. Showing the list, or a WM_VALUES_READ message, runs ShowAll, which has each row draw its
 * own record, then the stored reads, and then pass WM_VALUES_READ on to the channel's live row.
 * The records, ranges and formats are used through the caller's pointers, so they must outlive the
 * list. The rest builds the row frame that derived rows fill with their controls.
 */
#include "dialogs/analog/CAIBatchList.h"

#include "core/CQMR8642K_RS485.h"
#include "core/DataUnit.h"
#include "dialogs/analog/CAIDlg.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

CAIBatchList::CAIBatchList(const kiv::batch::ListSpec& spec, const SAIListArgs& a, std::initializer_list<int> registers)
    : CBatchList(spec, a.pPort, a.strModel, a.nAddress, a.nChannels, a.pParams),
      m_nDeviceType(a.nDeviceType),
      m_pRanges(a.pRanges),
      m_nRanges(a.pRanges ? a.nRanges : 0),
      m_pFormats(a.pFormats) {
  int k = 0;
  for (int reg : registers) SetRegister(k++, reg);
  // The pointers are copied, so the caller's array is not needed afterwards. Without one the
  // entries stay null and NotifyLive skips them.
  for (int ch = 0; a.pLiveRows && ch < m_nChannels; ++ch) m_pLiveRows[ch] = a.pLiveRows[ch];
}

SAnalogChannelParam& CAIBatchList::Record(int ch) const { return static_cast<SAnalogChannelParam*>(m_pParams)[ch]; }
SChannelFormat& CAIBatchList::Format(int ch) const { return m_pFormats[ch]; }

// Channel 0 answers for the whole list; the other channels' records are not looked at.
bool CAIBatchList::ConversionActive() const { return Record(0).wConvertMode != 0 && Record(0).bConvert == 1; }

int32_t CAIBatchList::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

void CAIBatchList::EnableForMode(bool enable) {
  using namespace kiv::batch;
  for (int id : {IDC_APPLY_ALL, IDC_GET_ALL, IDC_SET_ALL, IDC_IMPORT, IDC_EXPORT}) kiv::enableItem(this, id, enable);
  // The search goes through nested children too, but only inputs and buttons are switched;
  // captions and the group box keep their state.
  for (int ch = 0; ch < m_nChannels; ++ch)
    for (QWidget* w : Row(ch)->findChildren<QWidget*>())
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w))
        w->setEnabled(enable);
}

kiv::batch::Values CAIBatchList::KeptValues(int ch) const {
  kiv::batch::Values values = RowOrStored(ch);
  const kiv::batch::Reads held = StoredReads(ch);
  // A held read wins over the row: with 20 typed and 15 read from the module, 15 is kept. A
  // parameter without a read keeps what RowOrStored gave.
  for (int k = 0; k < Spec().params; ++k)
    if (held[size_t(k)]) values[size_t(k)] = held[size_t(k)].Value();
  return values;
}

void CAIBatchList::NotifyLive(int ch) const {
  if (ch >= 0 && ch < m_nChannels && m_pLiveRows[ch]) kiv::sendMessage(m_pLiveRows[ch], WM_VALUES_READ, 0, 0);
}

void CAIBatchList::ShowAll() {
  for (int ch = 0; ch < m_nChannels; ++ch) static_cast<CAIBatchRow*>(Row(ch))->ShowValues();
}

LRESULT CAIBatchList::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_VALUES_READ) return CBatchList::onMessage(msg, wParam, lParam);
  ShowAll();
  return 0;
}

void CAIBatchList::showEvent(QShowEvent* event) {
  CBatchList::showEvent(event);
  // BeforeShow must come ahead of ShowAll, as the rows draw with whatever formats it leaves.
  BeforeShow();
  ShowAll();
}

CAIBatchRow::CAIBatchRow(CAIBatchList& list, int nChannel) : CReadRow(list, nChannel), m_aiList(list) {}

QGridLayout* CAIBatchRow::Build(int columns) {
  QGridLayout* grid = Frame(QStringLiteral("AI%1").arg(m_nChannel), QString());
  m_pSet = kiv::form::button(IDC_SET, QStringLiteral("设置"), m_pBox);
  grid->addWidget(m_pSet, 1, columns);
  grid->setColumnStretch(8, 0);
  // The spare width goes to the column right of the set button. This has to follow the line above:
  // with seven controls both calls address column 8, and the stretch of 1 must win.
  grid->setColumnStretch(columns + 1, 1);
  connect(m_pSet, &QPushButton::clicked, this, [this] { OnBnClickedSet(); });
  return grid;
}

void CAIBatchRow::Caption(QGridLayout* grid, int column, int id, const char* text) {
  if (m_nChannel == 0) grid->addWidget(kiv::makeControl<QLabel>(id, QString::fromUtf8(text), m_pBox), 0, column);
}

void CAIBatchRow::EnableSet(bool enable) { m_pSet->setEnabled(enable); }

void CAIBatchRow::ShowValues() {
  ShowOwnRecord();
  ShowReads(m_aiList.StoredReads(m_nChannel));
  // Told last, once this row has drawn the record.
  m_aiList.NotifyLive(m_nChannel);
}

// Draws the reads it is handed instead of the stored ones, and sends the live row nothing.
void CAIBatchRow::ShowInitial(const kiv::batch::Reads& reads) {
  ShowOwnRecord();
  ShowReads(reads);
}

namespace kiv::analog {
QLineEdit* AddUnitEdit(QGridLayout* grid, QWidget* box, int ch, int id, const char* after) {
  constexpr int kEditW = 60;  // dialog units
  if (ch == 0) grid->addWidget(kiv::makeControl<QLabel>(2677, QStringLiteral("单位"), box), 0, 0);
  auto* edit = kiv::form::edit(id, box, kEditW);
  if (!after) {
    grid->addWidget(edit, 1, 0);
    return edit;
  }
  // Edit and trailing text share one cell, so the text adds no grid column.
  auto* cell = new QHBoxLayout;
  cell->addWidget(edit);
  cell->addWidget(new QLabel(QString::fromUtf8(after), box));
  grid->addLayout(cell, 1, 0);
  return edit;
}
}  // namespace kiv::analog
