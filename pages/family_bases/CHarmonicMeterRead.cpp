/*
 * Turns the four buttons into WM_VIEW_ATTACH messages to the frame, with the command in lParam,
 * and does no reading itself. OnInitialUpdate has to run before a click, since it supplies the
 * frame the messages go to.
 */
#include "pages/family_bases/CHarmonicMeterRead.h"

#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QPushButton>

CHarmonicMeterRead::CHarmonicMeterRead(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  const struct {
    int id;
    const char* text;
    void (CHarmonicMeterRead::*handler)();
  } buttons[] = {{IDC_START, "开始采集", &CHarmonicMeterRead::OnBnClickedStart},
                 {IDC_STOP, "停止采集", &CHarmonicMeterRead::OnBnClickedStop},
                 {IDC_CLEAR, "清空数据", &CHarmonicMeterRead::OnBnClickedClear},
                 {IDC_SAVE, "保存数据", &CHarmonicMeterRead::OnBnClickedSave}};
  int i = 0;
  for (const auto& b : buttons) {
    auto* w = kiv::makeControl<QPushButton>(b.id, QString::fromUtf8(b.text), this);
    // Two buttons to a row: indexes 0 and 1 fill row 0, 2 and 3 fill row 1.
    grid->addWidget(w, i / 2, i % 2);
    connect(w, &QPushButton::clicked, this, b.handler);
    ++i;
  }
  // The empty third row takes the spare height and keeps the buttons at the top.
  grid->setRowStretch(2, 1);
}

void CHarmonicMeterRead::OnInitialUpdate(kiv::MessageTarget* pFrame) {
  m_pFrame = pFrame;
  if (m_pFrame) kiv::sendMessage(m_pFrame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), 0);
}

void CHarmonicMeterRead::EnableStart(bool bEnable) { kiv::enableItem(this, IDC_START, bEnable); }

void CHarmonicMeterRead::OnBnClickedStart() {
  // Disabled before the command goes out, so the button cannot start a second pass and the
  // enabling at the end of this one is not overwritten.
  EnableStart(false);
  kiv::sendMessage(m_pFrame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), kStart);
}

void CHarmonicMeterRead::OnBnClickedStop() {
  // Enabled at once, without waiting for the frame to report the end of the pass.
  EnableStart(true);
  kiv::sendMessage(m_pFrame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), kStop);
}

void CHarmonicMeterRead::OnBnClickedClear() {
  kiv::sendMessage(m_pFrame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), kClear);
}

void CHarmonicMeterRead::OnBnClickedSave() {
  kiv::sendMessage(m_pFrame, WM_VIEW_ATTACH, reinterpret_cast<WPARAM>(this), kSave);
}
