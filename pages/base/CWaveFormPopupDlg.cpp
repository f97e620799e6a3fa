/*
 * Lays out waveform panels inside a scroll area and passes y-ranges, samples and redraws on to the
 * arrangement that is showing. The constructor makes only the frame and an empty body; panels come
 * from OnInitDialog or CreateWaveForms, and until then the forwarding methods find null pointers
 * and draw nothing. m_nArrangement chooses between m_pCombined and the m_pSeparate slots, whose
 * panels this class deletes itself.
 */
#include "pages/base/CWaveFormPopupDlg.h"

#include "pages/base/CDialogWaveForm.h"
#include "platform/Controls.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace wave_form_popup_dlg {
constexpr int kPanelW = 400, kPanelH = 250, kGridX = 405, kGridY = 255, kMargin = 10;
constexpr int kTemplateW = 830, kTemplateH = 560;
constexpr int kRawMin = 0, kRawMax = 65535;
}  // namespace wave_form_popup_dlg
}  // namespace

// The count is clamped to 1..64, so 0 becomes 1 and 100 becomes 64; both vectors have 64 slots,
// which keeps the channel loops within them.
CWaveFormPopupDlg::CWaveFormPopupDlg(int nChannelCount, const QString& strModel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      m_nChannelCount(std::clamp(nChannelCount, 1, kMaxChannels)),
      m_strModel(strModel),
      m_nExtents(kMaxChannels, 1),
      m_pSeparate(kMaxChannels, nullptr) {
  using namespace wave_form_popup_dlg;
  setModal(false);
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pArea = new QScrollArea(this);
  m_pArea->setFrameShape(QFrame::NoFrame);
  // Made without a parent because setWidget takes ownership. The area does not resize its widget
  // by default, so CreateWaveForms has to size the body itself.
  m_pBody = new QWidget;
  m_pArea->setWidget(m_pBody);
  layout->addWidget(m_pArea);
  resize(kTemplateW, kTemplateH);
}

// Runs while m_pBody still exists, so the panels are gone before Qt deletes the child widgets.
CWaveFormPopupDlg::~CWaveFormPopupDlg() { DestroyWaveForms(); }

int CWaveFormPopupDlg::FittingWidth() const {
  using namespace wave_form_popup_dlg;
  const QRect usable = kiv::usableScreenArea(this);
  const int title = frameGeometry().height() > height() ? frameGeometry().height() - height() : 30;
  // Rows take 255 pixels each, less the 5-pixel gap after the last. With 1040 usable and a
  // 30-pixel title, (1040 - 30 - 20 + 5) / 255 gives 3 rows; 8 channels then need 3 columns, or 3
  // * 405 + 10 = 1225 pixels.
  const int rowsThatFit = std::max(1, (usable.height() - title - 2 * kMargin + kGridY - kPanelH) / kGridY);
  const int columns = (m_nChannelCount + rowsThatFit - 1) / rowsThatFit;
  // A row holds as many panels as the client width has grid steps.
  const int wanted = std::min(columns * kGridX + kMargin, usable.width());
  return std::max(width(), wanted);
}

bool CWaveFormPopupDlg::OnInitDialog() {
  using namespace wave_form_popup_dlg;
  // The width is set first because CreateWaveForms reads it to decide where rows wrap.
  resize(FittingWidth(), height());
  CreateWaveForms(0);
  int bottom = 0;
  for (int i = 0; i < m_nChannelCount; ++i)
    if (m_pSeparate[size_t(i)]) bottom = std::max(bottom, m_pSeparate[size_t(i)]->geometry().bottom() + 1);
  resize(width(), bottom + kMargin);
  kiv::fitToUsableArea(this);
  // A height cut to the screen brings up the vertical scroll bar, so the window grows by the bar's
  // width to make room beside the panels; that may pass the screen's edge, hence the second fit.
  if (height() < bottom + kMargin) resize(width() + m_pArea->verticalScrollBar()->sizeHint().width(), height());
  kiv::fitToUsableArea(this);
  return true;
}

CDialogWaveForm* CWaveFormPopupDlg::SeparatePanel(int nChannel) const {
  return nChannel >= 0 && nChannel < m_nChannelCount ? m_pSeparate[size_t(nChannel)] : nullptr;
}

void CWaveFormPopupDlg::CreateWaveForms(int nArrangement) {
  using namespace wave_form_popup_dlg;
  DestroyWaveForms();
  m_nArrangement = nArrangement == 1 ? 1 : 0;
  const QRect client = rect();
  QWidget* body = m_pBody;
  if (m_nArrangement == 1) {
    m_pCombined = new CDialogWaveForm(m_nChannelCount, 0, kRawMin, kRawMax, 1, m_strModel, 0);
    m_pCombined->Create(CDialogWaveForm::IDD, body);
    m_pCombined->setGeometry(client.left() + kMargin, client.top() + kMargin, 800, 500);
    m_pCombined->show();
  } else {
    int x = client.left() + kMargin, y = client.top() + kMargin, column = 0;
    for (int i = 0; i < m_nChannelCount; ++i) {
      // Wraps when another 405-pixel step would pass the client width: at 830, columns 0 and 1 fit
      // and column 2 starts a new row.
      if (client.width() - kGridX < client.left() + column * kGridX) {
        y += kGridY;
        x = client.left() + kMargin;
        column = 0;
      }
      auto* panel = new CDialogWaveForm(1, i, kRawMin, kRawMax, 0, m_strModel, 0);
      panel->Create(CDialogWaveForm::IDD, body);
      panel->setGeometry(x, y, kPanelW, kPanelH);
      panel->show();
      m_pSeparate[size_t(i)] = panel;
      x += kGridX;
      ++column;
    }
  }
  int bottom = m_pCombined ? m_pCombined->geometry().bottom() + 1 : 0;
  for (const CDialogWaveForm* panel : m_pSeparate)
    if (panel) bottom = std::max(bottom, panel->geometry().bottom() + 1);
  body->resize(client.width(), bottom + kMargin);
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

// The array must hold a value for each channel. Only panels that exist now get the new ranges;
// CreateWaveForms does not apply stored extents.
void CWaveFormPopupDlg::SetChannelExtents(const int32_t* pExtents) {
  if (!pExtents) return;
  std::copy(pExtents, pExtents + m_nChannelCount, m_nExtents.begin());
  applyExtents();
}

void CWaveFormPopupDlg::applyExtents() {
  if (m_nArrangement == 1) {
    if (!m_pCombined) return;
    // The margin is part of the bound being compared: extents 100 and 115 give 120, while 100 and
    // 130 give 150.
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
  // Each small panel was built for one channel, so it gets the address of its own value.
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
