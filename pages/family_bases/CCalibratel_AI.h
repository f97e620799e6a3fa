#pragma once
// AI calibration tool window: switches the module into calibration mode, sets channel ranges and
// calibrates zero and full scale with the module's "A5 addr len cmd ... 24" frames. The long steps
// run in workers of their own and log every channel's result.
#include "pages/base/PageWorker.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CQMR8642K_RS485;

// One range of the model's table as the dialog offers it.
struct SCalibrationRange {
  QString strName;        // display name
  uint32_t nRangeCode = 0;
  float fFullScale = 0;
};

// Frame builders and checks shared by the calibration dialogs.
namespace calibration {
constexpr uint8_t kStart = 0xA5, kEnd = 0x24;
constexpr uint16_t kModeRegister = 0x0208;
// addr 10 02 08 00 01 02 00 01 + CRC (high byte first): register 0x0208 := 1.
std::vector<uint8_t> SwitchFrame(uint8_t address);
// The 8-byte reply of the switch: address, function 0x10, CRC of bytes 0..5 in bytes 6, 7.
bool SwitchReplyOk(uint8_t address, const uint8_t* reply, int length);
// Writes the frame; true only when every byte went out.
bool SendFrame(int32_t hDevice, const std::vector<uint8_t>& frame);
constexpr int32_t kReplyWaitMs = 200;  // the switch's reply
// Sends the switch frame and checks its reply.
bool EnterCalibrationMode(int32_t hDevice, uint8_t address);
}  // namespace calibration

class CCalibratel_AI : public QDialog {
  Q_OBJECT

 public:
  enum {
    IDD = 386,
    IDC_ENTER_CALIBRATION = 1026,
    IDC_CHANNEL = 1015,
    IDC_SET_CHANNEL = 1019,
    IDC_RANGE = 1013,
    IDC_SET_RANGE = 1366,
    IDC_CURRENT_VALUE = 1011,
    IDC_FULL_SCALE = 1007,
    IDC_ZERO = 1006,
    IDC_FULL = 1008,
  };
  static constexpr int kChannelCount = 8;
  static constexpr int kAllChannels = 255;
  static constexpr int kPaceMs = 200;  // pause after each channel's frame

  CCalibratel_AI(CQMR8642K_RS485* pPort, int nAddress, const SCalibrationRange* pRanges, int nRangeCount,
                 const QString& strModel, QWidget* parent = nullptr);
  ~CCalibratel_AI() override;

  // Waits for the full-scale, zero and range workers, then closes the window.
  void DestroyWindow();

  void OnBnClickedEnterCalibration();
  void OnCbnSelchangeRange();
  void OnCbnSelchangeChannel();
  void OnBnClickedSetChannel();
  void OnBnClickedSetRange();
  void OnBnClickedZero();
  void OnBnClickedFull();

  bool IsStepRunning() const;
  // Range, zero and full-scale steps usable (once the module took calibration mode).
  void EnableSteps(bool bEnable);
  // Channels a step covers for the current selection.
  std::vector<int> SelectedChannels() const;

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  QString m_strModel;
  std::vector<SCalibrationRange> m_Ranges;
  int m_nChannelCount = kChannelCount;
  int m_nChannel = 0;  // 0..7, or 255 for all
  uint8_t m_byFullHi = 0, m_byFullLo = 0;
  uint8_t m_byZeroHi = 0, m_byZeroLo = 0;
  int m_nZeroForm = 0;  // 0 plain, 1 with a value
  float m_fCurrent = 0, m_fFullScale = 0;
  // One step over the chosen channels, taken on the UI thread when the button is pressed.
  struct SChannelStep {
    int32_t hDevice;
    uint8_t address;
    std::vector<int> channels;
    QString strEnter, strLeave;  // log rows before and after
    std::function<std::vector<uint8_t>(int ch)> frameOf;
    std::function<QString(int ch, bool ok)> textOf;
  };
  using StepWorker = kiv::PageWorker<SChannelStep, bool>;
  StepWorker m_RangeStep, m_ZeroStep, m_FullStep;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void log(const QString& text) const;
  int32_t handle() const;
  // Ratio current / full scale x 10000; false (with the box shown) when it is out of 0..10000.
  bool ratioValue(int& v);
  // "满度值" and "当前值" as numbers; nothing after a box for a text that is none ("当前值"'s box
  // names the range the full scale gives it: 0 to the full scale).
  std::optional<float> TypedFullScale();
  std::optional<float> TypedCurrent(float fullScale);
  // Worker thread: one frame per channel, a pause after each, each result logged.
  static bool RunChannels(const SChannelStep& step, kiv::WorkerCycle& cycle);
};
