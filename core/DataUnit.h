#pragma once
// Per-module display-format records kept by each port object (edited by the display-format dialog).
#include <QString>

// One channel's display format.
struct SChannelFormat {
  int nFormat = 0;    // 0 engineering unit, 1 raw code, 2 custom
  int nChannel = 0;   // channel index; in a posted record the channel count means "all"
  QString strUnit;    // custom unit text
  double dMax = 0.0;  // custom maximum
  double dMin = 0.0;  // custom minimum
};

constexpr int kDataUnitChannels = 60;

// One module's record; at most one per module address in a port's list.
struct _DATA_UNIT {
  int nAddress = 0;
  int bAllChannels = 0;  // 1 when the last apply was for every channel
  SChannelFormat Channels[kDataUnitChannels];
};
