#pragma once
// The limit-alarm pop-up of a register-map meter ("报警设置"): per phase the watched signal, the
// alarm mode, the alarm range (where the model has it) and the upper and lower limits, stored as
// 16-bit codes of the watched quantity's full scale. Read once on an owned worker when made; the
// modes are reported to the page whenever they are read or changed.
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/CEnergyParam.h"
#include "pages/base/PageWorker.h"
#include "pages/energy_3/Models.h"

#include <array>
#include <memory>
#include <optional>

class CMeterAlarmDlg : public CBaseDlgClass {
  Q_OBJECT

 public:
  static constexpr int kSignal[3] = {2724, 2725, 2726};
  static constexpr int kMode[3] = {2727, 2728, 2729};
  static constexpr int kUpper[3] = {1349, 1350, 1351};
  static constexpr int kLower[3] = {2226, 2227, 2228};
  static constexpr int kSet[3] = {2730, 2731, 2732};
  static constexpr int kRange[3] = {2733, 2734, 2735};

  ~CMeterAlarmDlg() override;

  // Made hidden with the page's context; the page shows it and destroys it with itself.
  void CreateForPage(CBaseDlgClass* page);

  void OnCbnSelchangeSignal(int phase);
  void OnCbnSelchangeMode(int phase);
  void OnCbnSelchangeRange(int phase);
  void OnBnClickedSetLimits(int phase);

  // Full scale of the phase's watched quantity with the page's accepted settings (0: no signal;
  // none while the signal or the setting it takes is unread).
  std::optional<float> FullScale(int phase) const;
  bool IsReading() const { return m_pReader && m_pReader->isRunning(); }
  bool Shown() const { return m_bShown; }  // the first pass has been shown

  // As the module gave or took them, per phase.
  kiv::energy_3::PhaseWords m_Signal, m_Mode, m_AlarmRange, m_Upper, m_Lower;

 signals:
  void AlarmModesChanged(const kiv::energy_3::AlarmModes& modes);

 protected:
  CMeterAlarmDlg(const kiv::energy_3::SAlarmDlgRow& row, int nComPort, int nAddress, const SEnergyRange& settings);
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void OnCancel() override { hide(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Snapshot {
    int32_t handle = -1;
    int address = 0;
    bool ranges = false;
  };
  // One register of the pass per phase and kind (signal, mode, range, upper, lower).
  struct Pass {
    std::array<kiv::energy_3::PhaseWords, 5> values{};
  };
  static Pass ReadPass(const Snapshot& s, kiv::WorkerCycle& cycle);
  void TakePass(const Pass& pass);
  void ShowLimit(int phase, bool upper);
  void EnableLimits(int phase);
  bool ReadLimit(int phase, bool upper);
  // A failed call: a log row, and a box when the window is shown (its first pass runs hidden).
  void ReportFailure(const QString& text, int phase);
  bool WriteLimit(int phase, bool upper, uint16_t code);

  const kiv::energy_3::SAlarmDlgRow& m_row;
  const SEnergyRange& m_settings;
  std::unique_ptr<kiv::PageWorker<Snapshot, Pass>> m_pReader;
  bool m_bShown = false;
};

class CQMR3275D_ALARM : public CMeterAlarmDlg {
  Q_OBJECT
 public:
  CQMR3275D_ALARM(int nComPort, int nAddress, const SEnergyRange& settings)
      : CMeterAlarmDlg(kiv::energy_3::kAlarmDlg3275D, nComPort, nAddress, settings) {}
};

class CQMR3275NT_ALARM : public CMeterAlarmDlg {
  Q_OBJECT
 public:
  CQMR3275NT_ALARM(int nComPort, int nAddress, const SEnergyRange& settings)
      : CMeterAlarmDlg(kiv::energy_3::kAlarmDlg3275NT, nComPort, nAddress, settings) {}
};
