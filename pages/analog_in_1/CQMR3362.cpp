#include "pages/analog_in_1/CQMR3362.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CWaveWnd.h"
#include "platform/DialogBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace qmr3362 {

using namespace kiv::analog_in_1;

constexpr int kTracePlaceholders[] = {1067, 1068, 1069, 1070, 1071, 1072, 1073, 1074};
constexpr QSize kTraceDlu(60, 12);
}  // namespace qmr3362
}  // namespace

void CQMR3362::CreateControls(unsigned nIDTemplate) {
  CTimerAIPage::CreateControls(nIDTemplate);
  kiv::onClicked(this, kSameConfig, [this] { OnBnClickedSameConfig(); });
  kiv::onClicked(this, kSubmit, [this] { OnBnClickedSubmitConfig(); });
}

// The placeholder each trace window is made over.
void CQMR3362::AddBlockColumns(int firstChannel, std::vector<kiv::form::Column>& columns) {
  using namespace qmr3362;
  if (firstChannel != 0) return;
  columns.push_back({.heading = "波形", .kind = kiv::form::Kind::Label, .width = kTraceDlu.width(),
                     .height = kTraceDlu.height(), .ids = kTracePlaceholders});
}

void CQMR3362::BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) {
  // The box and the button stand below the channels, without a frame of their own.
  auto* layout = new QVBoxLayout;
  layout->addWidget(kiv::makeControl<QCheckBox>(kSameConfig, QStringLiteral("各通道配置相同"), outer));
  layout->addWidget(kiv::form::button(kSubmit, QStringLiteral("提交通道配置"), outer));
  column->addLayout(layout);
}

void CQMR3362::InitSideBlocks() {
  using namespace qmr3362;
  for (int c = 0; c < kTraces; ++c) {
    QWidget* placeholder = kiv::item(this, kTracePlaceholders[c]);
    if (!placeholder || m_pWaveWnd[size_t(c)]) continue;
    auto* trace = new CWaveWnd;
    trace->SetPushMode(true);  // a point per tick, not per repaint
    auto* layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
    trace->Create(0, placeholder->rect(), placeholder, 0);
    layout->addWidget(trace);
    m_pWaveWnd[size_t(c)] = trace;
  }
}

int CQMR3362::RangeChannels() const { return std::min(m_nChannelCount, int(m_Model.rangeIds.size())); }

// Only the page changes; the module gets the ranges by Submit.
void CQMR3362::OnCbnSelchangeRange(int nChannel) {
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  m_nRange[size_t(nChannel)] = m_Model.table[size_t(sel)].code;
  if (kiv::isChecked(this, kSameConfig) == kiv::BST_CHECKED) SelectForAll(sel);
}

void CQMR3362::OnBnClickedSameConfig() {
  if (kiv::isChecked(this, kSameConfig) != kiv::BST_CHECKED) return;
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[0]));
  if (sel >= 0 && size_t(sel) < m_Model.table.size()) SelectForAll(sel);
}

void CQMR3362::SelectForAll(int sel) {
  for (int c = 0; c < RangeChannels(); ++c) {
    QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[size_t(c)]);
    if (combo->count() == 0) continue;  // variants without per-channel combos
    kiv::setComboSelection(combo, sel);
    m_nRange[size_t(c)] = m_Model.table[size_t(sel)].code;
  }
}

// A user's write: on the UI thread. Every channel with a range is written, a refusal logged; a
// refused channel reads its range again and shows what the module holds.
void CQMR3362::OnBnClickedSubmitConfig() {
  for (int c = 0; c < RangeChannels(); ++c) {
    if (QMR8642K_SetModeAD(Handle(), m_nAddress, m_nRange[size_t(c)], c)) {
      MarkRangesRead(c, 1, true);
      continue;
    }
    Log(QString::fromUtf8(m_Model.setRangeFailure));
    ShowHeldRange(c);
  }
}

void CQMR3362::ShowHeldRange(int nChannel) {
  QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]);
  int32_t code = 0;
  const bool read = QMR8642K_GetModeAD(Handle(), m_nAddress, &code, nChannel) != 0;
  MarkRangesRead(nChannel, 1, read);
  if (!read) {
    Log(RangeReadFailure());
    if (combo->count() > 0) kiv::setComboSelection(combo, -1);
    return;
  }
  m_nRange[size_t(nChannel)] = code;
  if (combo->count() > 0) kiv::setComboSelection(combo, RangeIndex(m_Model.table, code));
}

void CQMR3362::BeforeTimerStarts() {
  for (int c = 0; c < std::min(m_nChannelCount, kTraces); ++c)
    if (m_pWaveWnd[size_t(c)] && ChannelChecked(c)) m_pWaveWnd[size_t(c)]->m_bActive = 1;
}

void CQMR3362::AfterValuesShown() {
  for (int c = 0; c < std::min(m_nChannelCount, kTraces); ++c)
    if (m_pWaveWnd[size_t(c)] && ChannelChecked(c)) m_pWaveWnd[size_t(c)]->PushValue(uint16_t(m_nRaw[size_t(c)]));
}
