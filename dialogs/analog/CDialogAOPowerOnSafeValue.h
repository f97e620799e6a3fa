#pragma once
// One output channel's power-on and safe values in engineering units: the row of the power-on
// and safe value window. A code the module has not given shows nothing; a range it has not given
// (or one the range table does not know) converts nothing, names no range and takes no value.
#include "dialogs/analog/AoCodes.h"
#include "dialogs/analog/ButtonRead.h"
#include "pages/base/CBaseDlgClass.h"

#include <cstdint>
#include <optional>

namespace kiv::ao {
// Registers of the output ranges, power-on and safe codes (first channel), by device type code.
struct PowerOnSafeRegisters {
  int range, powerOn, safe;
};
PowerOnSafeRegisters PowerOnSafeRegistersOf(uint32_t deviceType);
}  // namespace kiv::ao

class CDialogAOPowerOnSafeValue : public CBaseDlgClass {
 public:
  enum {
    IDD = 289,
    IDC_GROUP = 2041,
    IDC_POWERON_SHOWN = 2024,
    IDC_POWERON_INPUT = 2027,
    IDC_POWERON_GET = 2019,
    IDC_POWERON_SET = 2020,
    IDC_SAFE_SHOWN = 2023,
    IDC_SAFE_INPUT = 2031,
    IDC_SAFE_GET = 2021,
    IDC_SAFE_SET = 2022,
  };
  static constexpr int kUnitIds[] = {2034, 2035, 2036, 2037};

  CDialogAOPowerOnSafeValue(int nAddress, uint32_t nDeviceType, int nChannel, std::optional<uint32_t> nRangeCode,
                            CQMR8642K_RS485* pPort, const QString& strModel, std::optional<int32_t> nPowerOnRaw,
                            std::optional<int32_t> nSafeRaw);

  void OnBnClickedGetPowerOn();
  void OnBnClickedSetPowerOn();
  void OnBnClickedGetSafe();
  void OnBnClickedSetSafe();

  int Channel() const { return m_nChannel; }
  // A 获取 runs on a worker; true until its value is shown.
  bool IsReading() const { return m_Get.running(); }
  // What the window read of the module for this channel (none: not read), and its buttons waiting
  // while the window reads.
  void TakeModuleValues(std::optional<uint32_t> rangeCode, std::optional<int32_t> powerOnRaw,
                        std::optional<int32_t> safeRaw);
  void EnableButtons(bool enable);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // One of the two values: its register, its edits and its log texts.
  struct Kind {
    int reg;
    int shownId, inputId;
    const char* name;  // "上电值" / "安全值"
  };
  Kind PowerOn() const;
  Kind Safe() const;
  struct GetJob {
    int32_t handle = -1;
    int address = 0;
    int channel = 0;
    int reg = 0;
    bool powerOn = true;
    QString what;  // "<channel>通道上电值" for its rows
  };
  struct Got {
    bool powerOn = true;
    std::optional<int32_t> raw;  // none: not read
  };
  static Got ReadCode(const GetJob& job, kiv::WorkerCycle& cycle);
  void ShowValue(const Got& got);
  void Get(const Kind& k);
  void Set(const Kind& k, bool readRange);
  QString TextOf(std::optional<int32_t> raw) const;
  // Limits, units and both shown values by the range code.
  void TakeRange(std::optional<uint32_t> rangeCode);
  // The module's range read again and taken (a failed read is logged and keeps the row's).
  void ReadRange();

  uint32_t m_nDeviceType;
  int m_nChannel;
  std::optional<uint32_t> m_nRangeCode;
  std::optional<int32_t> m_nPowerOnRaw;
  std::optional<int32_t> m_nSafeRaw;
  kiv::ao::RangeLimits m_Limits;
  kiv::ao::PowerOnSafeRegisters m_Regs;
  kiv::analog::ButtonRead<GetJob, Got> m_Get;
};
