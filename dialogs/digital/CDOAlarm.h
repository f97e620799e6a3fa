#pragma once
// Row of the DO alarm linkage list: alarm mode, upper and lower alarm values (shown as
// engineering values of the channel's full scale, kept as raw codes 0..65535), the watched input
// channel and the alarm scope, and a set button (2196) that writes the five settings in order.
#include "dialogs/digital/CBatchRow.h"

#include <QStringView>

#include <cstdint>

struct SDigitalChannelParam;

class CDOAlarm : public CBatchRow {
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

  void Show(const kiv::batch::Values& values) override;
  kiv::batch::RowValues Values() const override;

  // raw / 65535 x full scale in single precision, as "%.3f".
  static QString EngineeringText(uint16_t raw, uint16_t fullScale);
  // The typed value's raw code: value / full scale x 65535 in single precision, truncated and
  // held to 0..65535 (a value past the full scale gives 65535); full scale 0 gives 0.
  static uint16_t RawCode(QStringView text, uint16_t fullScale);

 private:
  const SDigitalChannelParam& Record() const;
};
