#pragma once
// Builder page "AI采集": the request that reads all analog inputs of a chosen module model.
#include <QWidget>

#include <cstdint>

class CMakeCmdByDeviceType : public QWidget {
  Q_OBJECT
 public:
  enum {
    IDD = 419,
    IDC_MODEL = 2624,
    IDC_DEVICE_ID = 1353,
    IDC_FUNCTION = 1347,
    IDC_CHANNELS = 2627,
    IDC_REGISTER = 1349,
  };

  explicit CMakeCmdByDeviceType(QWidget* parent = nullptr);
  void OnInitDialog();
  // Model box changed: channel count, first register and the boxes' enabling follow the model.
  void OnSelchangeModel();
  // The request of the page's choices; false (with the reason shown) when none could be built.
  bool MakeCommand(uint8_t out[8], int* length);
};
