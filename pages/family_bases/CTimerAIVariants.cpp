// The timer page's suffix variants: the identity read at initialisation picks a row of the page's
// variant table (caption, model text, channel count, DI lamps, frames), and the DI lamp block.
#include "pages/family_bases/CTimerAIPage.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
namespace timer_ai_variants {
using namespace kiv::timer_ai;

constexpr int kDiTextW = 24;  // dialog units

kiv::StatePicture* Lamp(QWidget* page, int i) { return kiv::itemAs<kiv::StatePicture>(page, ids::kDiLamps[i]); }

// A frame not drawn keeps its controls: only its border and caption go.
void ShowFrame(QWidget* page, int id, const char* caption) {
  auto* frame = kiv::itemAs<QGroupBox>(page, id);
  if (!frame) return;
  frame->setFlat(caption == nullptr);
  frame->setStyleSheet(caption ? QString() : QStringLiteral("QGroupBox:flat { border: none; margin: 0px; }"));
  frame->setTitle(caption ? QString::fromUtf8(caption) : QString());
}

// A block's frame is drawn unless a variant took it away.
bool FrameDrawn(const QWidget* box) {
  const auto* frame = qobject_cast<const QGroupBox*>(box);
  return frame && !frame->isFlat();
}

}  // namespace timer_ai_variants
}  // namespace

void CTimerAIPage::BuildDiBlock(QWidget* parent, QVBoxLayout* layout) {
  using namespace timer_ai_variants;
  auto* block = new QWidget(parent);
  block->setObjectName(QStringLiteral("diBlock"));
  kiv::StatePictures& pictures = Pictures();
  const kiv::form::Column columns[] = {
      {.kind = kiv::form::Kind::Label, .ids = ids::kDiLabels,
       .textOf = [](int ch) { return QStringLiteral("通道%1").arg(ch); }},
      {.kind = kiv::form::Kind::Value, .width = kDiTextW, .ids = ids::kDiTexts},
      {.kind = kiv::form::Kind::Picture, .ids = ids::kDiLamps, .init = [&pictures](QWidget* w, int) {
         static_cast<kiv::StatePicture*>(w)->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff,
                                                         pictures.m_hbmDIUnknown);
       }}};
  auto* blockLayout = new QVBoxLayout(block);
  blockLayout->setContentsMargins(0, 0, 0, 0);
  blockLayout->addLayout(kiv::form::channelGrid(block, columns, kDiCount, {.headings = false}).layout());
  block->hide();
  layout->addWidget(block);
}

// The variant of a suffix read at page start: the last listed one of that suffix, else the first.
const kiv::timer_ai::STimerVariant* CTimerAIPage::VariantOf(const kiv::ReadValue<uint16_t>& suffix) const {
  using namespace timer_ai_variants;
  if (m_Model.variants.empty()) return nullptr;
  const STimerVariant* found = &m_Model.variants.front();
  if (!suffix) return found;
  for (const STimerVariant& v : m_Model.variants)
    if (v.suffix == suffix.Value()) found = &v;
  return found;
}

void CTimerAIPage::ApplyVariant(const kiv::ReadValue<uint16_t>& suffix) {
  using namespace timer_ai_variants;
  if (m_Model.variants.empty()) return;
  m_pVariant = VariantOf(suffix);
  const STimerVariant& v = *m_pVariant;
  m_nChannelCount = v.channels ? v.channels : RowChannels();
  if (v.caption) kiv::setItemText(this, m_Model.captionId, QString::fromUtf8(v.caption));
  if (v.model) m_strModel = QString::fromUtf8(v.model);
  m_nVoltageCode = v.voltageCode;
  m_bHasDI = v.di;
  if (!m_Model.frameIds.empty()) {
    ShowFrame(this, ids::kUpperFrame, v.upperFrame);
    ShowFrame(this, ids::kLowerFrame, v.lowerFrame);
  }
  if (v.hideInputType)
    for (int id : {m_Model.ids.inputType, ids::kInputTypeLabel}) kiv::showItem(this, id, false);
  ShowChannelCount();
  if (!m_bHasDI) return;
  if (QWidget* block = findChild<QWidget*>(QStringLiteral("diBlock"))) block->show();
  ShowDiLamps({});  // not read yet
}

// The channels of the count are shown and checked, the others hidden.
void CTimerAIPage::ShowChannelCount() {
  using namespace timer_ai_variants;
  for (int c = 0; c < m_nGridChannels; ++c) {
    const bool shown = c < m_nChannelCount;
    const size_t i = size_t(c);
    kiv::showItem(this, m_Model.checkIds[i], shown);
    kiv::showItem(this, m_Model.valueIds[i], shown);
    if (i < m_Model.rangeIds.size()) kiv::showItem(this, m_Model.rangeIds[i], shown);
    if (shown) kiv::setCheck(this, m_Model.checkIds[i], kiv::BST_CHECKED);
  }
  // A block without a shown channel or lamp goes, unless its frame is drawn; then it stays, empty.
  for (const SBlock& b : m_Blocks) {
    const bool filled = b.first < m_nChannelCount || (b.di && m_bHasDI);
    b.box->setHidden(!filled && !FrameDrawn(b.box));
    for (int column = 0; column < b.grid->columnCount(); ++column)
      if (QLayoutItem* heading = b.grid->itemAtPosition(0, column); heading && heading->widget())
        heading->widget()->setVisible(b.first < m_nChannelCount);
  }
}

// The lamps and state texts of the inputs as read; not read: grey lamps and no state text.
void CTimerAIPage::ShowDiLamps(const kiv::ReadValue<std::array<uint8_t, 32>>& states) {
  using namespace timer_ai_variants;
  for (int i = 0; i < kDiCount; ++i) {
    const kiv::ReadValue<bool> on = states.Map([i](const std::array<uint8_t, 32>& s) { return s[size_t(i)] != 0; });
    kiv::ShowRead(this, ids::kDiTexts[i], on.Map([](bool v) { return v ? QStringLiteral("开") : QStringLiteral("关"); }));
    kiv::ShowRead(Lamp(this, i), on);
  }
}
