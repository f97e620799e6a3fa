#pragma once
// Command form of the harmonic window (template 430): start, stop, clear and save.
#include "platform/Messages.h"

#include <QWidget>

class CHarmonicMeterRead : public QWidget {
  Q_OBJECT

 public:
  enum { IDD = 430, IDC_START = 2196, IDC_STOP = 1585, IDC_CLEAR = 1360, IDC_SAVE = 1361 };
  // Commands carried in lParam of WM_VIEW_ATTACH.
  enum { kStop = 0, kStart = 1, kClear = 2, kSave = 3 };

  explicit CHarmonicMeterRead(QWidget* parent = nullptr);
  // Reports the form to the frame (WM_VIEW_ATTACH, lParam 0).
  void OnInitialUpdate(kiv::MessageTarget* pFrame);

  void OnBnClickedStart();
  void OnBnClickedStop();
  void OnBnClickedClear();
  void OnBnClickedSave();
  // The frame re-enables "开始采集" when a pass has ended.
  void EnableStart(bool bEnable);

 private:
  kiv::MessageTarget* m_pFrame = nullptr;
};
