#pragma once
// "基础操作": identity of one module (port, type, address, baud, firmware, format); changes address,
// baud and format, and reboots or factory-resets the models that support it.

#include "core/DeviceTypeCodes.h"
#include "devicelib/QMR8642K_32.h"

#include <QDialog>
#include <QString>

class CQMR8642K_RS485;
class CRS485Doc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CModuleInfoDlg : public QDialog {
  Q_OBJECT
public:
  enum { IDD = 133 };

  CModuleInfoDlg(int nComPort, _QMR8642K_DEVICE_INFO info, QWidget* parent = nullptr);

  // What the model offers: reboot, factory reset, and reboot through register 515.
  struct Operations {
    bool reboot = false;
    bool reset = false;
    bool rebootByRegister = false;
  };
  // Decided on the tree's type code of the module and its upper-case model text ("QMR-3850N").
  static Operations OperationsOf(const _QMR8642K_DEVICE_INFO& info);
  // "QMR-" and the model part of the module's node text, e.g. "QMR-339D-K", "QMR-3449S2".
  static QString ModelTextOf(const _QMR8642K_DEVICE_INFO& info);

  void OnInitDialog();
  void OnEnChangeAddress();   // 1018
  void OnBnClickedFormat();   // 1705
  void OnBnClickedModify();   // 1021 "修改"
  void OnBnClickedReset();    // 1563 "恢复出厂"
  void OnBnClickedReboot();   // 1351 "重启"

  int m_nComPort = 0;
  QString m_strCom;
  _QMR8642K_DEVICE_INFO m_Info{};
  _QMR8642K_DEVICE_INFO m_NewInfo{};
  QString m_strType;      // "QMR-%02x%c%c", as the module's type is shown
  QString m_strModel;     // upper-case model text used for the model checks
  QString m_strFirmware;  // "V%X.%X%X"
  int m_nAddress = 0;
  int m_nBaudIndex = 0;
  int m_nFormatIndex = 0;
  int m_bFormat = 0;
  CQMR8642K_RS485* m_pPort = nullptr;
  CRS485Doc* m_pDoc = nullptr;

private:
  void UpdateData(bool save);

  QLineEdit* m_editCom = nullptr;       // 1019
  QLineEdit* m_editType = nullptr;      // 1017
  QLineEdit* m_editAddress = nullptr;   // 1018
  QComboBox* m_comboBaud = nullptr;     // 1022
  QLineEdit* m_editFirmware = nullptr;  // 1020
  QCheckBox* m_checkFormat = nullptr;   // 1705
  QComboBox* m_comboFormat = nullptr;   // 1003
  QPushButton* m_btnModify = nullptr;   // 1021
  QPushButton* m_btnCancel = nullptr;   // 2
  QPushButton* m_btnReboot = nullptr;   // 1351
  QPushButton* m_btnReset = nullptr;    // 1563
};
