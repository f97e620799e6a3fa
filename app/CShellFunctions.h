#pragma once
// "内部工厂功能": opens a serial port with settings of its own and writes the channel count of one
// module (holding register 8331).
#include "core/LineSettings.h"
#include <QDialog>

class CQMR8642K_RS485;
class CRS485Doc;

class CShellFunctions : public QDialog, public kiv::LineSettings {
  Q_OBJECT
 public:
  enum {
    IDD = 32788,
    IDC_ADDRESS = 1353,
    IDC_OPEN = 1357,
    IDC_CLOSE = 1358,
    IDC_CHANNELS = 1349,
    IDC_SET_CHANNELS = 2747,
  };
  static constexpr int kChannelCountRegister = 8331;  // 0x208B, holding

  explicit CShellFunctions(QWidget* parent = nullptr);
  ~CShellFunctions() override;

  void OnInitDialog();
  void FillSettings(int addressIndex, int comPort, int baudIndex, int parityIndex, int timeout);
  void EnableSettings(bool enable);
  void OnOpenPort();
  void OnClosePort();
  void OnSetChannelCount();
  // Caption close box: closes the port (as "关闭"), then ends the dialog.
  void OnClose();
  // Closes a port the dialog opened that has no module; runs once, however the dialog ends.
  void DestroyWindow();

  int m_nAddress = 0;
  CQMR8642K_RS485* m_pPort = nullptr;
  int m_bPortBusy = 0;
  CRS485Doc* m_pDoc = nullptr;

 protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool m_bOwnPort = false;
  bool m_bDestroyed = false;
};
