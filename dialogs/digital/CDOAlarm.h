#pragma once
// Row of the DO alarm linkage list: alarm mode, upper and lower alarm values (shown as
// engineering values of the channel's full scale, kept as raw codes 0..65535), the watched input
// channel and the alarm scope, and a set button (2196) that writes the five settings in order.
#include "dialogs/digital/CBatchRow.h"

#include <QStringView>

#include <cstdint>
#include <optional>

struct SDigitalChannelParam;

class CDOAlarm : public CReadRow {
 public:
  enum {
    IDD = 499,
    IDC_MODE = 2728,
    IDC_UPPER = 2729,
    IDC_LOWER = 2730,
    IDC_CHANNEL = 2731,
    IDC_SCOPE = 2732,
    IDC_SET = 2196,
  };
  // Parameter order of the list (and of the writes): mode, upper, lower, channel, scope.
  enum { kMode, kUpper, kLower, kChannel, kScope };

  CDOAlarm(CBatchList& list, int nChannel);

  // The combos their entries; the limits converted by the full scale, none while it or the
  // limit was never read.
  void ShowReads(const kiv::batch::Reads& reads) override;
  // The mode, channel and scope combos show their codes as entries.
  bool Shows(int k, int32_t value) const override;
  // A value that is not a number, or lies outside 0 .. full scale, is refused (nothing chosen:
  // set-all keeps the stored value).
  kiv::batch::RowValues Values() const override;
  // The upper and lower values through the check; the box names 0 .. full scale.
  bool CheckTyped() override;

  // raw / 65535 x full scale in single precision, as "%.3f".
  static QString EngineeringText(uint16_t raw, uint16_t fullScale);
  // The typed value's raw code: value / full scale x 65535 in single precision, truncated;
  // nothing for a text that is not a number or a value outside 0 .. full scale.
  static std::optional<uint16_t> RawCode(const QString& text, uint16_t fullScale);

 private:
  const SDigitalChannelParam& Record() const;
};
