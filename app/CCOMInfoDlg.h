#pragma once
// Port settings page: shown by the page host for a port node. Edits the serial settings the next
// search opens that port with, switches the packet display and the packet gap, and shows the legend
// of the state pictures. One instance for all ports.
#include <QWidget>

class CRS485Doc;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CCOMInfoDlg : public QWidget {
  Q_OBJECT
 public:
  enum {
    IDD = 132,
    IDC_BAUD = 1000,
    IDC_DATA_BITS = 1001,
    IDC_STOP_BITS = 1002,
    IDC_PARITY = 1003,
    IDC_FLOW = 1004,
    IDC_TIMEOUT = 1005,
    IDC_PORT = 1006,
    IDC_GAP = 1349,
    IDC_SHOW_PACKETS = 1732,
    IDC_HIDE_PACKETS = 1733,
    IDC_SET_GAP = 2196,
  };

  explicit CCOMInfoDlg(QWidget* parent = nullptr);

  // Builds the controls and sets the document's settings to their start values.
  void OnInitDialog();
  // Shows the settings of the port selected in the tree (locked while that port has modules).
  void ShowPort();

  void OnSelChangeBaud(int index);
  void OnChangeTimeout();
  void OnSelChangeDataBits(int index);
  void OnSelChangeStopBits(int index);
  void OnSelChangeParity(int index);
  void OnSelChangeFlow(int index);
  void OnShowPacketsClicked();
  void OnSetGap();
  // Leaving the time-out edit with a text that is no number: the range box.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Reply time-out that goes with a baud index: 1,000 ms at 1200 bps, 500 ms at 2400 bps, else 200 ms.
  static int TimeoutForBaud(int baudIndex);
  static QStringList BaudTexts();

  int m_nComPort = 0;
  int m_bShowPackets = 0;

  QLineEdit* m_edPort = nullptr;
  QComboBox* m_cbBaud = nullptr;
  QComboBox* m_cbDataBits = nullptr;
  QComboBox* m_cbStopBits = nullptr;
  QLineEdit* m_edTimeout = nullptr;
  QComboBox* m_cbParity = nullptr;
  QComboBox* m_cbFlow = nullptr;
  QRadioButton* m_rbShow = nullptr;
  QRadioButton* m_rbHide = nullptr;
  QLineEdit* m_edGap = nullptr;
  QPushButton* m_btSetGap = nullptr;
  QLabel* m_legend[9] = {};

 private:
  void CreateControls();
  void ShowPortSettings(CRS485Doc* d);
  // The choices shown for the port go into the settings file (not while the page fills itself).
  void KeepChoices();
  bool m_bShowing = false;
  void SelectFromDocument();
  void EnableSettings(bool enable);
  void SetShowRadio(int show);
  void SetLegend();
};
