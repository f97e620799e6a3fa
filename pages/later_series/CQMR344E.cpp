#include "pages/later_series/CQMR344E.h"

#include "dialogs/analog/CAOListDlg.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/later_series/AnalogComboModels.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QTabWidget>

namespace {
namespace qmr344e {

using kiv::later_series::comboids::kReadAO;

}  // namespace qmr344e
}  // namespace

CQMR344E::CQMR344E(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CRegisterAIPage(kiv::later_series::kModel344E, row, nComPort, nAddress) {}

CQMR344E::~CQMR344E() = default;

void CQMR344E::AddReadControls(QHBoxLayout* buttons, QWidget* parent) {
  using namespace qmr344e;
  auto* box = kiv::makeControl<QCheckBox>(kReadAO, QStringLiteral("AO"), parent);
  buttons->addWidget(box);
  connect(box, &QCheckBox::clicked, this, [this] { OnBnClickedReadAO(); });
}

void CQMR344E::AddTabs(QTabWidget* tab) {
  m_pAOList = kiv::later_series::AddOutputsTab(tab, m_strModel, m_nAddress, m_AOChannel,
                                               kiv::later_series::OutputRanges344E(), Context().clock);
}

bool CQMR344E::OnInitDialog() {
  const bool ok = CRegisterAIPage::OnInitDialog();
  m_pAOList->m_pPort = m_pPort;  // the list was made before the port was found
  return ok;
}

void CQMR344E::AddMoreCategories(CDlgParam& window) {
  const auto ranges = kiv::later_series::OutputRanges344E();
  window.AddAOCategories(m_AOChannel.data(), kOutputs, m_strModel, m_nAddress, ranges.data(), int(ranges.size()),
                         m_pAOList->m_pRows.data());
}

void CQMR344E::TakeMoreParams(const kiv::register_ai::reg::SParamBlock& block) {
  kiv::later_series::StoreOutputBlock(block.outputs, m_AOChannel);
  kiv::sendMessage(m_pAOList, WM_VALUES_READ, 0, 1);
  // Ranges read again for a reading under way: its header takes their units.
  if (m_bRangesAgain && m_bReadAO) Recorder()->SetHeader(OutputHeader(), 1, CSaveFile::kAO);
}

void CQMR344E::EnableMoreControls(bool held) { kiv::enableItem(this, qmr344e::kReadAO, !held); }

// "AO" on locks the interval and the window, as "AI" does; off clears the outputs' header.
void CQMR344E::OnBnClickedReadAO() {
  using namespace qmr344e;
  m_bReadAO = kiv::isChecked(this, kReadAO) != 0;
  UpdateControls();
  if (Recorder()) Recorder()->SetHeader(m_bReadAO ? OutputHeader() : QString(), 1, CSaveFile::kAO);  // none without a port
  Rearm();
}

QString CQMR344E::OutputHeader() const { return kiv::later_series::OutputsHeader(m_AOChannel); }

// A failed read gives no row and leaves the outputs not read (no read-back shown): the file holds
// only what was read. A code converts only by a range the module gave (else its value is not read).
void CQMR344E::TakeOutputs(const kiv::register_ai::SDataReading& r) {
  if (!r.outputs || !m_bReadAO) return;
  kiv::later_series::TakeReadBack(r.outputCodes, kiv::later_series::OutputReadBack344E, m_AOChannel, m_wAOCodes,
                                  m_fAOValues, m_strAOValues);
  kiv::sendMessage(m_pAOList, WM_VALUES_READ, 1, 0);
  if (!r.outputCodes) return;
  ++m_nOutputReadings;
  if (Recorder() && Recorder()->IsRecording(CSaveFile::kAO)) OnPageSaveOutputs();
}

// Each output's read-back; an empty field where it is not read, and no row when none is.
void CQMR344E::OnPageSaveOutputs() {
  const CRecordRow row = kiv::later_series::ReadBackRow(QDateTime::currentDateTime(), m_strAOValues);
  if (!row.Line().isEmpty()) Recorder()->WriteLine(row.Line(), 1, CSaveFile::kAO);
}
