#pragma once
// The PWM output module on raw holding registers: outputs in groups of four, each output with a
// duty and a start state, each group with a frequency and a power-on level. The channel count and
// every parameter are read once on the page's worker as it opens (again by a click, an export or an
// import while the count is not read); the list shows them and is kept up to date by the page's own writes. Values go one
// by one, or channel 0's / group 0's to all others; an INI file takes all of them out and back in.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/ReadValue.h"
#include "pages/base/StoredValue.h"
#include "pages/output_counter/Models.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kiv {
class Profile;
class ImportRefusals;
}

// What the page keeps of the module: per channel, the group values once for each of its four.
struct SPwmParams {
  std::array<uint16_t, kiv::output_counter::pwm::kMaxChannels> duty{}, start{}, level{};
  std::array<uint32_t, kiv::output_counter::pwm::kMaxChannels> frequency{};
};
// The same as read from the module (or written to it and taken): the others show nothing.
struct SPwmReads {
  std::array<kiv::ReadValue<uint16_t>, kiv::output_counter::pwm::kMaxChannels> duty, start, level;
  std::array<kiv::ReadValue<uint32_t>, kiv::output_counter::pwm::kMaxChannels> frequency;
};

class CQMR3394 : public CBaseDlgClass {
 public:
  CQMR3394(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnCbnSelchangeTargetChannel();
  void OnBnClickedStartStop();
  void OnBnClickedSetDuty();
  void OnBnClickedSetFrequency();
  void OnBnClickedSetLevel();
  void OnBnClickedCopyStart();
  void OnBnClickedCopyDuty();
  void OnBnClickedCopyFrequency();
  void OnBnClickedCopyLevel();
  void OnBnClickedExport();
  void OnBnClickedImport();

  // The channel count the module gave (not read: the page lists nothing and writes nothing).
  const kiv::ReadValue<int>& ChannelCount() const { return m_Count; }
  const SPwmReads& Params() const { return m_Params; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // The page's reads: the count, then every group it holds.
  void ReadModule(bool readingState = true);
  // Without the count no control has a channel to act on: a click asks the module again for it
  // (and its groups) and writes nothing; true when it did. With the count, a click also asks again
  // for the values a pass before could not read, and goes on with what is read.
  bool AskAgain();
  void TakeParamsAgain(const SPwmReads& fresh);
  void ShowParams();
  void ShowChannel(int c);
  int Channels() const { return m_Count.ValueOr(0); }  // none while the count is not read
  int Groups() const { return Channels() / 4; }

  // One register write of `action` ("导入占空比"); false when it was not done: a value past the
  // register is not sent and logged as refused with its range, a write the module refused is
  // logged as the action's failure.
  bool WriteWord(int reg, int64_t value, const QString& action);
  bool WriteLong(int reg, int64_t value, const QString& action);
  // The writes of one value, stored and shown when the module took them.
  void ClearEntry(int id);
  // Each writes and shows what the module took; false when refused.
  bool PutDuty(int c, int64_t value, const QString& action);
  bool PutStart(int c, int64_t value, const QString& action);
  bool PutFrequency(int g, int64_t value, const QString& action);
  bool PutLevel(int g, int64_t value, const QString& action);
  bool InRange(int64_t value, kiv::StoredRange range, const QString& action) const;
  void ImportChannel(const kiv::Profile& ini, int c, kiv::ImportRefusals& refused);

  SPwmReads m_Params;
  kiv::ReadValue<int> m_Count;
  kiv::FirstReads m_FirstReads;
};
