#include "pages/base/CWaveFormPopupDlg.h"

#include "pages/base/CDialogWaveForm.h"

#include <algorithm>

namespace {
constexpr int kPanelW = 400, kPanelH = 250, kGridX = 405, kGridY = 255, kMargin = 10;
constexpr int kRawMin = 0, kRawMax = 65535;
}  // namespace

CWaveFormPopupDlg::CWaveFormPopupDlg(int nChannelCount, const QString& strModel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      m_nChannelCount(std::clamp(nChannelCount, 1, kMaxChannels)),
      m_strModel(strModel),
      m_nExtents(kMaxChannels, 1),
      m_pSeparate(kMaxChannels, nullptr) {
  setModal(false);
  resize(830, 560);
}

CWaveFormPopupDlg::~CWaveFormPopupDlg() { DestroyWaveForms(); }

bool CWaveFormPopupDlg::OnInitDialog() {
  CreateWaveForms(0);
  int bottom = 0;
  for (int i = 0; i < m_nChannelCount; ++i)
    if (m_pSeparate[size_t(i)]) bottom = std::max(bottom, m_pSeparate[size_t(i)]->geometry().bottom() + 1);
  resize(width(), bottom + kMargin);
  return true;
}

CDialogWaveForm* CWaveFormPopupDlg::SeparatePanel(int nChannel) const {
  return nChannel >= 0 && nChannel < m_nChannelCount ? m_pSeparate[size_t(nChannel)] : nullptr;
}

void CWaveFormPopupDlg::CreateWaveForms(int nArrangement) {
  DestroyWaveForms();
  m_nArrangement = nArrangement == 1 ? 1 : 0;
  const QRect client = rect();
  if (m_nArrangement == 1) {
    m_pCombined = new CDialogWaveForm(m_nChannelCount, 0, kRawMin, kRawMax, 1, m_strModel, 0);
    m_pCombined->Create(CDialogWaveForm::IDD, this);
    m_pCombined->setGeometry(client.left() + kMargin, client.top() + kMargin, 800, 500);
    m_pCombined->show();
  } else {
    int x = client.left() + kMargin, y = client.top() + kMargin, column = 0;
    for (int i = 0; i < m_nChannelCount; ++i) {
      if (client.width() - kGridX < client.left() + column * kGridX) {
        y += kGridY;
        x = client.left() + kMargin;
        column = 0;
      }
      auto* panel = new CDialogWaveForm(1, i, kRawMin, kRawMax, 0, m_strModel, 0);
      panel->Create(CDialogWaveForm::IDD, this);
      panel->setGeometry(x, y, kPanelW, kPanelH);
      panel->show();
      m_pSeparate[size_t(i)] = panel;
      x += kGridX;
      ++column;
    }
  }
}

void CWaveFormPopupDlg::DestroyWaveForms() {
  if (m_pCombined) {
    m_pCombined->DestroyWindow();
    delete m_pCombined;
    m_pCombined = nullptr;
  }
  for (CDialogWaveForm*& panel : m_pSeparate) {
    if (!panel) continue;
    panel->DestroyWindow();
    delete panel;
    panel = nullptr;
  }
}

void CWaveFormPopupDlg::SetChannelExtents(const int32_t* pExtents) {
  if (!pExtents) return;
  std::copy(pExtents, pExtents + m_nChannelCount, m_nExtents.begin());
  applyExtents();
}

void CWaveFormPopupDlg::applyExtents() {
  if (m_nArrangement == 1) {
    if (!m_pCombined) return;
    double bound = 0;
    for (int i = 0; i < m_nChannelCount; ++i)
      if (m_nExtents[size_t(i)] > bound) bound = double(m_nExtents[size_t(i)]) + kExtentMargin;
    m_pCombined->SetYRange(bound, -bound);
  } else {
    for (int i = 0; i < m_nChannelCount; ++i)
      if (CDialogWaveForm* panel = m_pSeparate[size_t(i)]) {
        const double e = double(m_nExtents[size_t(i)]) + kExtentMargin;
        panel->SetYRange(e, -e);
      }
  }
}

void CWaveFormPopupDlg::PushSamples(const double* pValues) {
  if (!pValues) return;
  if (m_nArrangement == 1) {
    if (m_pCombined) m_pCombined->PushSamples(pValues);  // the panel reads its own channel count
    return;
  }
  for (int i = 0; i < m_nChannelCount; ++i)
    if (CDialogWaveForm* panel = m_pSeparate[size_t(i)]) panel->PushSamples(&pValues[i]);
}

void CWaveFormPopupDlg::RedrawSeries() {
  if (m_nArrangement == 1) {
    if (m_pCombined) m_pCombined->RedrawSeries();
    return;
  }
  for (CDialogWaveForm* panel : m_pSeparate)
    if (panel) panel->RedrawSeries();
}
