#pragma once
// Builder page "自定义采集": a read request from a function code, a register address and a count.
#include <QWidget>

#include <cstdint>

class CMakeCmdByAddr : public QWidget {
  Q_OBJECT
 public:
  enum { IDD = 418, IDC_DEVICE_ID = 1353, IDC_FUNCTION = 1354, IDC_REGISTER = 1349, IDC_COUNT = 1355 };

  explicit CMakeCmdByAddr(QWidget* parent = nullptr);
  void OnInitDialog();
  // The request of the page's choices (8 bytes with CRC); false when none could be built.
  bool MakeCommand(uint8_t out[8], int* length);
};
