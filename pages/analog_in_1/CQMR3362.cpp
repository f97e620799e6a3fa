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

// Only the combo changes; the module gets the ranges by Submit, and until then each channel
// converts with the range it holds.
void CQMR3362::OnCbnSelchangeRange(int nChannel) {
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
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
  }
}

// The range a channel's combo selects: the module's or the user's choice; none while neither.
// Variants without per-channel combos: the range the channel holds.
kiv::ReadValue<int32_t> CQMR3362::ChosenRange(int nChannel) const {
  QComboBox* combo = kiv::comboItem(const_cast<CQMR3362*>(this), m_Model.rangeIds[size_t(nChannel)]);
  if (combo->count() == 0) return RangeRead(nChannel);
  const int sel = kiv::comboSelection(combo);
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return {};
  return kiv::ReadOf(m_Model.table[size_t(sel)].code);
}

// A user's write: on the UI thread. Every channel with a range is written, a refusal logged; a
// refused channel reads its range again and shows what the module holds. A channel without a
// range (none read, none chosen) is not written: its refusal is a row.
void CQMR3362::OnBnClickedSubmitConfig() {
  for (int c = 0; c < RangeChannels(); ++c) {
    const kiv::ReadValue<int32_t> code = ChosenRange(c);
    if (code && QMR8642K_SetModeAD(Handle(), m_nAddress, code.Value(), c)) {
      TakeRange(c, code);
      continue;
    }
    Log(QString::fromUtf8(m_Model.setRangeFailure));
    if (code) ShowHeldRange(c);
  }
}

// A re-read that fails keeps the range read before, with its row.
void CQMR3362::ShowHeldRange(int nChannel) {
  int32_t code = 0;
  const kiv::ReadValue<int32_t> read = kiv::FromCall(QMR8642K_GetModeAD(Handle(), m_nAddress, &code, nChannel), code);
  if (!read) Log(RangeReadFailure());
  TakeRange(nChannel, read);
  if (kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)])->count() > 0) ShowRange(nChannel);
}

void CQMR3362::BeforeTimerStarts() {
  for (int c = 0; c < std::min(m_nChannelCount, kTraces); ++c)
    if (m_pWaveWnd[size_t(c)] && ChannelChecked(c)) m_pWaveWnd[size_t(c)]->m_bActive = 1;
}

void CQMR3362::AfterValuesShown() {
  for (int c = 0; c < std::min(m_nChannelCount, kTraces); ++c)
    if (m_pWaveWnd[size_t(c)] && ChannelChecked(c)) m_pWaveWnd[size_t(c)]->PushValue(uint16_t(m_nRaw[size_t(c)]));
}
