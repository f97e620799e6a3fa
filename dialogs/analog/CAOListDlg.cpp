/*
 * Builds one row widget per analog output and passes redraw messages on to the rows. Each row gets
 * a pointer into the caller's record array, so a message carries no values, only which part to
 * draw again. Create must run before the first WM_VALUES_READ, as the row pointers are null until
 * then.
 */
#include "dialogs/analog/CAOListDlg.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "dialogs/analog/CAODlg.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

// Without records the count becomes 0, so no row is built or redrawn; a larger count is cut to
// kMaxAoChannels, the size of m_pRows.
CAOListDlg::CAOListDlg(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                       const SRangeEntry* pRanges, int nRanges, SAOChannelData* pRecords, QWidget* parent,
                       kiv::Clock* clock)
    : QWidget(parent),
      m_pPort(pPort),
      m_strModel(strModel),
      m_nAddress(nAddress),
      m_nChannels(pRecords ? std::clamp(nChannels, 0, kiv::ao::kMaxAoChannels) : 0),
      m_pRecords(pRecords),
      m_pRanges(pRanges),
      m_nRanges(nRanges),
      m_pClock(clock) {
  kiv::markDialogRoot(this);
}

CAOListDlg::~CAOListDlg() = default;

bool CAOListDlg::Create(unsigned, QWidget* parent) {
  if (parent) setParent(parent);
  auto* layout = new QVBoxLayout(this);
  auto* frame = kiv::makeControl<QGroupBox>(IDC_FRAME, this);
  auto* rows = new QVBoxLayout(frame);
  rows->setSpacing(5);
  layout->addWidget(frame);
  layout->addStretch(1);
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // The frame owns the row through Qt's parent link; m_pRows only borrows it.
    m_pRows[size_t(ch)] = new CAODlg(*this, ch, &m_pRecords[ch], m_pClock, frame);
    rows->addWidget(m_pRows[size_t(ch)]);
  }
  adjustSize();
  return true;
}

LRESULT CAOListDlg::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  return msg == WM_VALUES_READ ? OnValuesRead(wParam, lParam) : 0;
}

LRESULT CAOListDlg::OnValuesRead(WPARAM wParam, LPARAM lParam) {
  for (int ch = 0; ch < m_nChannels; ++ch) {
    if (lParam) m_pRows[size_t(ch)]->RedrawAll();
    else m_pRows[size_t(ch)]->RedrawParts(int(wParam));
  }
  return 0;
}

// Gives -1 when there is no port.
int32_t CAOListDlg::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

void CAOListDlg::Log(const QString& text) const { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); }
