/*
 * Adds a calibration button to the sampling page and keeps at most one modeless calibration
 * dialog. A press stops acquisition, closes and frees the dialog of an earlier press, then opens a
 * new one on the page's own port and address.
 */
#include "pages/temperature_weighing/CQMR3908C1.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QHBoxLayout>

#include <vector>

CQMR3908C1::CQMR3908C1(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CSamplingAIPage(kiv::temperature_weighing::kModel3908C1, row, nComPort, nAddress) {}

// The QPointer turns null once the dialog is gone, and deleting null does nothing, so this holds
// whether or not a calibration was opened.
CQMR3908C1::~CQMR3908C1() { delete m_pCalibDlg.data(); }

// A calibration step under way ends its channels, paced, before the page goes.
bool CQMR3908C1::DestroyWindow() {
  if (m_pCalibDlg) m_pCalibDlg->DestroyWindow();
  return CSamplingAIPage::DestroyWindow();
}

void CQMR3908C1::CreateExtraControls(QWidget* outer, QHBoxLayout* row) {
  row->addWidget(kiv::form::button(IDC_CALIBRATE, QStringLiteral("数据校准"), outer));
  row->addStretch(1);
  kiv::onClicked(this, IDC_CALIBRATE, [this] { OnBnClickedCalibrate(); });
}

void CQMR3908C1::OnBnClickedCalibrate() {
  if (!AIPanel()) return;  // no port: the page has no panels and does nothing
  OnBnClickedStop();
  if (m_pCalibDlg) {
    m_pCalibDlg->DestroyWindow();
    delete m_pCalibDlg.data();
  }
  std::vector<SCalibrationRange> ranges;
  for (const auto& r : kiv::temperature_weighing::CalibrationRanges3908C1())
    ranges.push_back({QString::fromUtf8(r.name), uint32_t(r.code), r.fullScale});
  m_pCalibDlg = new CCalibratel_AI(m_pPort, m_nAddress, ranges.data(), int(ranges.size()), QString(), this);
  m_pCalibDlg->setWindowFlag(Qt::Window);
  m_pCalibDlg->show();
}
