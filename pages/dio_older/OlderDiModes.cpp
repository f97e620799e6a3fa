/*
 * Translates between the module's (mode, edge) pairs, the page's mode codes and their texts. A
 * pair read from the module becomes a code in DiModeCodeOf, and that code is both the index into
 * the table and the row of the combo. The text and lamp functions work through Map, so an unread
 * value stays unread instead of looking like an off state.
 */
#include "pages/dio_older/OlderDiModes.h"

#include "core/StatePictures.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <QComboBox>

namespace kiv::dio {

const std::array<DiModeRow, kDiModeCount>& DiModeTable() {
  // Row order must match DiModeCode: code 2 is kModeCountFalling, and row 2 holds the counter mode
  // with the falling edge.
  static const std::array<DiModeRow, kDiModeCount> table = {{
      {kLibModeInput, kEdgeFalling, "数字量输入", "设置数字量输入模式失败"},
      {kLibModeCounter, kEdgeRising, "上升沿计数", "设置上升沿计数模式失败"},
      {kLibModeCounter, kEdgeFalling, "下降沿计数", "设置下降沿计数模式失败"},
      {kLibModeLatch, kEdgeRising, "上升沿锁存", "设置上升沿锁存模式失败"},
      {kLibModeLatch, kEdgeFalling, "下降沿锁存", "设置下降沿锁存模式失败"},
  }};
  return table;
}

// Inverse of DiModeTable but written out separately, so a new row needs a case here too. For
// example (2, 1) gives 3 and (1, 7) gives -1.
int DiModeCodeOf(int32_t libMode, int32_t edge) {
  switch (libMode) {
    case kLibModeInput:
      return kModeInput;  // the edge does not matter for a plain input
    case kLibModeCounter:
      return edge == kEdgeRising ? kModeCountRising : edge == kEdgeFalling ? kModeCountFalling : -1;
    case kLibModeLatch:
      return edge == kEdgeRising ? kModeLatchRising : edge == kEdgeFalling ? kModeLatchFalling : -1;
    default:
      return -1;
  }
}

kiv::ReadText InputText(const kiv::ReadValue<uint8_t>& state) {
  return state.Map([](uint8_t s) { return s ? QStringLiteral("开") : QStringLiteral("关"); });
}

// Any code other than kModeLatchRising reads as falling, so callers should pass only a latch
// mode's code.
kiv::ReadText LatchText(const kiv::ReadValue<uint8_t>& latched, int code) {
  return latched.Map([code](uint8_t l) {
    if (!l) return QStringLiteral("无锁存");
    return code == kModeLatchRising ? QStringLiteral("上升沿") : QStringLiteral("下降沿");
  });
}

kiv::ReadValue<bool> LampOn(const kiv::ReadValue<uint8_t>& state, bool exactlyOne) {
  return state.Map([exactlyOne](uint8_t s) { return exactlyOne ? s == 1 : s != 0; });
}

QString DiModeText(int code) {
  return code >= 0 && code < kDiModeCount ? QString::fromUtf8(DiModeTable()[code].text) : QString();
}

void FillModeCombo(QWidget* w, int) {
  auto* combo = static_cast<QComboBox*>(w);
  for (const DiModeRow& row : DiModeTable()) kiv::addComboItem(combo, QString::fromUtf8(row.text));
  // Qt selects the first item added to an empty combo, so the unread value is shown after the
  // filling.
  kiv::ShowRead(combo, kiv::ReadValue<int>());
}

// The closure keeps a reference, so pictures must outlive it.
std::function<void(QWidget*, int)> InputLampPictures(kiv::StatePictures& pictures) {
  return [&pictures](QWidget* w, int) {
    static_cast<kiv::StatePicture*>(w)->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);
  };
}

}  // namespace kiv::dio
