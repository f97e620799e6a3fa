#pragma once
// Two-point calibration of the thermocouple pages: per channel the user applies two known
// temperatures, presses "设置" at each (the channel's value is read then), and "校准" computes the
// channel's K and B from the two pairs, writes them to the module and into the page's record.
// A channel whose two measurements are equal, or one of which was not read (its read failed, or
// the channel's range is not known to convert it), is not calibrated.
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

class CQMR8642K_RS485;

namespace kiv::analog_in_1 {
struct STwoPointRead {
  int32_t handle = -1;
  int32_t address = 0;
  int channel = 0;
  int point = 0;  // 0 first, 1 second
};
struct STwoPointResult {
  int channel = 0;
  int point = 0;
  kiv::ReadValue<int32_t> raw;
};
}  // namespace kiv::analog_in_1

class CQMR3444_TwoPoint : public QDialog {
 public:
  enum { IDD = 518 };
  static constexpr int kChannels = 8;
  static constexpr int kT1Edit[] = {1549, 1551, 1553, 1555, 1557, 1559, 1561, 1563};
  static constexpr int kT2Edit[] = {1550, 1552, 1554, 1556, 1558, 1560, 1562, 1564};
  static constexpr int kSet1[] = {2394, 2395, 2396, 2397, 2398, 2399, 2400, 2401};
  static constexpr int kSet2[] = {2745, 2747, 2749, 2751, 2753, 2755, 2757, 2759};
  static constexpr int kCalibrate[] = {2746, 2748, 2750, 2752, 2754, 2756, 2758, 2760};

  using Temps = std::array<float, kChannels>;
  CQMR3444_TwoPoint(CQMR8642K_RS485* pPort, int nAddress, std::array<SAnalogChannelParam, kChannels>& records,
                    Temps& first, Temps& second, kiv::Clock& clock, QWidget* parent = nullptr);
  ~CQMR3444_TwoPoint() override;
  int DoModal() { return exec(); }

  void OnBnClickedSetPoint(int nChannel, int nPoint);
  void OnBnClickedCalibrate(int nChannel);
  void OnOK() { accept(); }  // the platform's: Enter closes the dialog

  // For tests: a set-point read still on its way.
  bool IsReading() const;
  const kiv::ReadValue<float>& Measurement(int nChannel, int nPoint) const {
    return m_Measured[size_t(nPoint)][size_t(nChannel)];
  }

 private:
  void CreateControls();
  void OnRead(const kiv::analog_in_1::STwoPointResult& r);
  void Log(const QString& text) const;
  void EnableChannel(int nChannel, bool enable);

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  std::array<SAnalogChannelParam, kChannels>& m_Records;
  std::array<Temps*, 2> m_pTemps;
  std::array<std::array<kiv::ReadValue<float>, kChannels>, 2> m_Measured;  // each point's value, as read
  std::unique_ptr<kiv::PageWorker<kiv::analog_in_1::STwoPointRead, kiv::analog_in_1::STwoPointResult>> m_pReader;
};
