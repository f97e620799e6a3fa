#pragma once
// Page of the eight-input first-series DI module: per-channel input mode, state, counter or latch,
// counter start/stop/clear and initial values, and a read thread that refreshes every channel.

#include "pages/dio_older/COlderThreadDIPage.h"

class CQMR3425 : public COlderThreadDIPage {
  Q_OBJECT

 public:
  static constexpr const kiv::dio::SThreadDIModel& kModel = kiv::dio::kThread3425;
  static constexpr int kChannels = 8;
  static constexpr unsigned kTemplate = 164;
  // Control ids per channel (the template's columns).
  static constexpr const kiv::dio::InputIds& kLabelIds = kModel.labelIds;
  static constexpr const kiv::dio::InputIds& kModeComboIds = kModel.modeComboIds;
  static constexpr const kiv::dio::InputIds& kDescriptionIds = kModel.descriptionIds;
  static constexpr const kiv::dio::InputIds& kValueIds = kModel.valueIds;
  static constexpr const kiv::dio::InputIds& kLampIds = kModel.lampIds;
  static constexpr const kiv::dio::InputIds& kStartIds = kModel.startIds;
  static constexpr const kiv::dio::InputIds& kClearIds = kModel.clearIds;
  static constexpr const kiv::dio::InputIds& kInitValueIds = kModel.initValueIds;
  static constexpr const kiv::dio::InputIds& kSetInitIds = kModel.setInitIds;
  static constexpr int kOuterGroupId = 1293;

  CQMR3425(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderThreadDIPage(kModel, row, nComPort, nAddress) {}
};
