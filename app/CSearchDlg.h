#pragma once
// "查询模块": opens the selected port (unless open), scans addresses from the start address to 255
// in a worker thread and reports every new module to the port object and the tree.

#include "devicelib/QMR8642K_32.h"
#include "platform/Event.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"

#include <QDialog>
#include <QString>
#include <atomic>

class CQMR8642K_RS485;
class CRS485Doc;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace kiv {
class WorkerThread;
}

class CSearchDlg : public QDialog, public kiv::MessageTarget {
  Q_OBJECT
public:
  enum { IDD = 131 };
  static constexpr int kLastAddress = 255;

  explicit CSearchDlg(QWidget* parent = nullptr);
  ~CSearchDlg() override;

  // Opens the port; false when it could not be opened (both buttons stay disabled).
  bool OnInitDialog();
  void OnBnClickedSearch();  // 1016 "搜寻" / "停止"
  void OnBnClickedCancel();  // 2591 "取消"
  // Stops the scan and closes a port that has no module; runs once, however the dialog ends.
  void DestroyWindow();

  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override;

  bool IsRunning() const { return m_bRunning.load() != 0; }
  // The scan has ended (or never started) and its last messages were handled.
  bool IsIdle() const;
  CQMR8642K_RS485* Port() const { return m_pPort; }

  CRS485Doc* m_pDoc = nullptr;
  CQMR8642K_RS485* m_pPort = nullptr;
  QString m_strCurAddress = QStringLiteral("1");
  QString m_strBaud;
  QString m_strPort;  // text of 1161
  int m_nStartAddress = 1;

protected:
  void done(int result) override;

private:
  static unsigned SearchThreadProc(CSearchDlg* dlg);
  void UpdateData(bool save);
  // UI thread: records a module that answered and adds its node (sent by the scan).
  LRESULT OnModuleAnswered(int address, const _QMR8642K_DEVICE_INFO* info);

  QLineEdit* m_editPort = nullptr;     // 1161
  QLineEdit* m_editBaud = nullptr;     // 1013
  QLineEdit* m_editStart = nullptr;    // 1007
  QLineEdit* m_editCurrent = nullptr;  // 1012
  QProgressBar* m_progress = nullptr;  // 1014
  QPushButton* m_btnSearch = nullptr;  // 1016
  QPushButton* m_btnCancel = nullptr;  // 2591

  int m_nComPort = 0;  // COM number of the port searched
  int32_t m_hDevice = -1;
  int m_nScanStart = 1;
  kiv::WorkerThread* m_pThread = nullptr;
  std::atomic<int> m_bRunning{0};
  kiv::Event m_stop{true, false};  // cuts the pause between addresses short when the scan stops
  bool m_bDestroyed = false;
};
