// One fixture for the eight-channel current input pages: the simulated-port fixture with one
// module of every member, pages made from this family's creator table.
#pragma once

#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/eight_channel_in/Models.h"
#include "pages/eight_channel_in/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/AlarmAIFixture.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace eightin {

namespace ids = kiv::history_ai::ids;
namespace aid = kiv::history_ai::alarm_ids;

struct Member {
  uint32_t code;
  int address;
  const char* model;
  const kiv::history_ai::SAlarmAIModel* row;
  int32_t range0;  // the range the simulated module starts in
};
inline const Member kMembers[] = {
    {0x3874A1, 1, "QMR-3874A1", &kiv::eight_channel_in::kModel3874A1, 117},
    {0x3874A2, 2, "QMR-3874A2", &kiv::eight_channel_in::kModel3874A2, 116},
    {0x3874A3, 3, "QMR-3874A3", &kiv::eight_channel_in::kModel3874A3, 115},
    {0x3874A4, 4, "QMR-3874A4", &kiv::eight_channel_in::kModel3874A4, 134},
    {0x3874A5, 5, "QMR-3874A5", &kiv::eight_channel_in::kModel3874A5, 108},
    {0x8A43CBD9, 6, "QMR-3874A6", &kiv::eight_channel_in::kModel3874A6, 89},
    {0x28741, 7, "QMR-3874V1", &kiv::eight_channel_in::kModel3874V1, 114},
};
inline const Member& kA1 = kMembers[0];
inline const Member& kA5 = kMembers[4];
inline const Member& kA6 = kMembers[5];
inline const Member& kV1 = kMembers[6];
inline const Member* const kLaterMembers[] = {&kA5, &kA6, &kV1};
// The QMR-3874 on its registers (no average), and the current inputs on the AD calls.
inline const Member kRegisters = {0xB9382885, 11, "QMR-3874", &kiv::eight_channel_in::kModel3874, 0x75};
struct AdMember {
  uint32_t code;
  int address;
  const char* model;
  int32_t range0;
};
inline const AdMember kAdMembers[] = {{0x38741, 12, "QMR-3874-1", 0x75}, {0x38744, 13, "QMR-3874-4", 0x73}};

// A named call, as its request's register shows it: a per-channel block ('b') or a module-wide
// value ('s') of the call map, and its index.
using CallName = std::pair<char, int>;
// The calls of these requests, one per run of requests to the same value (the library's own
// look-ups, such as the channel counts, are left out); with `writes`, only the writes.
inline std::vector<CallName> Requested(const std::vector<QByteArray>& frames, bool writes = false) {
  using namespace qmrmap;
  std::vector<CallName> named;
  for (const QByteArray& f : frames) {
    if (f.size() < 4) continue;
    const int function = int(uint8_t(f[1]));
    if (writes && function != 6 && function != 16) continue;
    const int reg = int(uint8_t(f[2])) << 8 | int(uint8_t(f[3]));
    CallName name;
    if (reg >= kBlockBase && reg < blockAddr(kBlockCount, 0)) name = {'b', (reg - kBlockBase) / kBlockStride};
    else if (reg >= kScalarBase && reg < kBlockBase) name = {'s', (reg - kScalarBase) / 2};
    else continue;
    if (named.empty() || named.back() != name) named.push_back(name);
  }
  return named;
}

class EightChannelIn : public kiv::test::AlarmAIPages {
 protected:
  void SetUp() override {
    m_creators = kiv::eight_channel_in::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Member& m : kMembers) m_modules.push_back({m.address, m.code});
      m_modules.push_back({kRegisters.address, kRegisters.code});
      for (const AdMember& m : kAdMembers) m_modules.push_back({m.address, m.code});
    }
    AlarmAIPages::SetUp();
  }

  CAlarmAIPage* Open(const Member& m) { return OpenAlarmPage(m.code, m.address); }
  // An eight-channel page on the AD calls with its start-up read shown.
  CEightChannelAIPage* OpenAd(const AdMember& m) {
    auto* page = MakePage<CEightChannelAIPage>(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
};

}  // namespace eightin
