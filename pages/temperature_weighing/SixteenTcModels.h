#pragma once
// The sixteen-channel thermocouple pages as rows of the shared thermocouple input page.
#include "dialogs/analog/TcInputModel.h"

namespace kiv::temperature_weighing {

constexpr int kTc16Channels = 16;
namespace tc16 = kiv::tc_input;
template <class T>
using Tc16 = kiv::tc_input::TcArray<T>;
using kiv::tc_input::EnableWrite;
using kiv::tc_input::kRangeK;
using SSixteenTcModel = kiv::tc_input::STcInputModel;

extern const SSixteenTcModel kModel3622, kModel3622D, kModel3622F, kModel3976;

}  // namespace kiv::temperature_weighing
