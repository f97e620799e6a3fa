#pragma once
// "量程换算功能设置": the module's one conversion setting for all its channels — mode (5100), data
// type (5101), byte order (5102) and multiplier (5103, float). Every value read or written is
// mirrored into every channel record; while conversion is on, every channel shows raw codes, and
// switching it off gives each channel back the format it had before. The live rows redraw after
// each read or write.
#include "dialogs/analog/AIListTypes.h"
#include "dialogs/analog/ButtonRead.h"

#include <QWidget>

#include <array>
#include <optional>

class CAIDlg;
class CQMR8642K_RS485;
class QComboBox;
class QLineEdit;
struct SAnalogChannelParam;
struct SChannelFormat;

class CDlgConvert : public QWidget {
 public:
  enum { IDD = 476 };
  enum : int {
    IDC_MODE = 1347, IDC_TYPE = 1344, IDC_ORDER = 1345, IDC_MULTIPLIER = 1349, IDC_SET = 2196, IDC_GET = 2197,
  };
  enum : int { kModeRegister = 5100, kTypeRegister = 5101, kOrderRegister = 5102, kMultiplierRegister = 5103 };

  CDlgConvert(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
              SAnalogChannelParam* pParams, CAIDlg* const* pLiveRows, SChannelFormat* pFormats,
              QWidget* parent = nullptr);

  bool Create(unsigned nIDTemplate, QWidget* parent);

  void OnCbnSelchangeMode();
  void OnCbnSelchangeDataType();
  void OnBnClickedSet();
  void OnBnClickedGet();
  // 获取's reads run on a worker; true while they are under way.
  bool IsReading() const { return m_Get.running(); }

 private:
  struct GetJob {
    int32_t handle = -1;
    int address = 0;
  };
  struct Conversion {  // what 获取 read; an empty field was not read
    std::optional<uint16_t> mode, type, order;
    std::optional<float> multiplier;
  };
  static Conversion ReadConversion(const GetJob& job, kiv::WorkerCycle& cycle);
  void ShowConversion(const Conversion& read);

  void EnableConversionControls(bool enable);
  void ShowMode();
  void ShowChannel0();
  void ApplyMode(uint16_t mode);
  void NotifyLiveRows() const;
  void Log(const QString& text) const;
  int32_t Handle() const;

  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  int m_nAddress;
  int m_nChannels;
  SAnalogChannelParam* m_pParams;
  SChannelFormat* m_pFormats;
  std::array<CAIDlg*, kiv::analog::kListChannels> m_pLiveRows{};
  std::array<int, kiv::analog::kListChannels> m_nSavedFormat{};
  QComboBox* m_pMode = nullptr;
  QComboBox* m_pType = nullptr;
  QComboBox* m_pOrder = nullptr;
  QLineEdit* m_pMultiplier = nullptr;
  kiv::analog::ButtonRead<GetJob, Conversion> m_Get;
};
