#pragma once
// The history-value input pages of this family as rows of the history page's model table.
#include "pages/family_bases/HistoryAIModel.h"

namespace kiv::analog_in_2 {

using history_ai::ConvertCode;
using history_ai::kEightChannelIds;
using history_ai::kEnableLowChannels;
using history_ai::kFullScale;
using history_ai::kHighEnableRegister;
using history_ai::kMaxChannels;
using history_ai::kDefaultIntervalMs;
using history_ai::kShowByRange;
using history_ai::kShowCustom;
using history_ai::kShowRaw;
using history_ai::RangeRow;
using history_ai::SChannelScale;
using history_ai::SHistoryAIModel;
using history_ai::SHistoryIds;
using history_ai::SHistoryRange;
namespace ids = history_ai::ids;

extern const SHistoryAIModel kModel3362AC;
extern const SHistoryAIModel kModel3362AV;
extern const SHistoryAIModel kModel3362L;
extern const SHistoryAIModel kModel3362M;
extern const SHistoryAIModel kModel3738;
extern const SHistoryAIModel kModel3730;

// The display-format dialog over a page's channels.
void OpenDataFormat(CBaseDlgClass* page, int channels);

}  // namespace kiv::analog_in_2
