#pragma once
// The two- and four-channel DI/DO linkage modules as data: one row per model with its control ids
// and caption (channel count and code come from the factory row); the working-mode texts and the
// registers the pages read.

#include <QString>

#include <array>
#include <cstdint>

namespace kiv::dio {

constexpr int kMaxLinkageChannels = 4;
using LinkageIds = std::array<int, kMaxLinkageChannels>;

struct SLinkageModel {
  const char* caption;  // group box 1463
  LinkageIds diModeIds;
  LinkageIds diStateIds;
  LinkageIds latchIds;
  LinkageIds clearIds;
  LinkageIds doModeIds;
  LinkageIds doPictureIds;
};

extern const SLinkageModel kLinkage3877;
extern const SLinkageModel kLinkage3387;

namespace linkage_ids {
constexpr int kCaption = 1463;
constexpr int kRecorderFrame = 1726;
constexpr int kSafeMode = 2449;
constexpr int kSafeTime = 1283;
constexpr int kSetSafeComm = 1351;
constexpr int kParamConfig = 2196;
constexpr int kStart = 1584;
constexpr int kDualLabel = 2735;
constexpr int kDualGroup = 2736;
constexpr int kDualText = 2223;
}  // namespace linkage_ids

// Input registers of the module (32-bit values low-order first; 8087 one 16-bit word).
constexpr int kJogDelayRegister = 7700;
constexpr int kFlashCloseRegister = 7829;
constexpr int kFlashBreakRegister = 7958;
constexpr int kDualModeRegister = 8087;  // 0 slave, nonzero master

// DO working modes of the extended set.
constexpr int kDoModeNormal = 0;
constexpr int kDoModeDualNonLatching = 8;
constexpr int kDoModeDualSelfLatching = 9;
constexpr int kDoModeFlashClose = 11;
constexpr int kDoModeFlashBreak = 12;
inline bool IsDualMode(int mode) { return mode == kDoModeDualNonLatching || mode == kDoModeDualSelfLatching; }
// An output the user switches by its picture (not driven by a linkage).
inline bool IsSwitchableMode(int mode) {
  return mode == kDoModeNormal || mode == kDoModeFlashClose || mode == kDoModeFlashBreak;
}
// DI working modes with a latch.
inline bool IsLatchingInput(int mode) { return mode == 2 || mode == 3; }

// " " for a code without a text.
QString LinkageDoModeText(int mode);
QString LinkageDiModeText(int mode);

}  // namespace kiv::dio
