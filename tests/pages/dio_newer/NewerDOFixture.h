// One fixture for the per-channel DO pages: the simulated-port fixture with one module of every
// model row, pages made from this family's creator table.
#pragma once

#include "dialogs/digital/CDOChannelPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReadingPages.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace newerdo {

using kiv::dio_newer::SNewerDOModel;

struct Member {
  uint32_t code;
  int address;
  const SNewerDOModel& model;
  int channels;  // outputs of the module
};
inline const Member kMembers[] = {
    {0xC799612A, 1, kiv::dio_newer::kModel3806C, 16},  {0x237EBFA1, 2, kiv::dio_newer::kModel3876AA, 8},
    {0x237ED084, 3, kiv::dio_newer::kModel3876BA, 8}, {0x237ED107, 4, kiv::dio_newer::kModel3876CA, 8},
    {0x237ED12D, 5, kiv::dio_newer::kModel3876CG, 8},
};
inline const Member& k3806C = kMembers[0];
inline const Member& k3876AA = kMembers[1];

// A frame the host sent: function code, first register, registers (reads and multiple writes).
using Frame = kiv::test::SentRequest;

class NewerDO : public kiv::test::ReadingPages {
 protected:
  void SetUp() override {
    m_creators = kiv::dio_newer::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Member& m : kMembers) m_modules.push_back({m.address, m.code, nullptr, ""});
    }
    ReadingPages::SetUp();
  }

  // The page, once its first parameter pass has been shown.
  CNewerDOPage* Open(const Member& m) {
    CNewerDOPage* p = MakePage<CNewerDOPage>(m.code, m.address);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); })) << m.model.caption;
    return p;
  }
  static CDOChannelPage* Sub(CNewerDOPage* p, int ch) { return p->ChannelPage(ch); }
  static kiv::StatePicture* Lamp(CNewerDOPage* p, int ch) {
    return kiv::itemAs<kiv::StatePicture>(p, kiv::dio_newer::ids::kFirstLamp + ch);
  }
  static QString Text(QWidget* dlg, int id) { return kiv::itemText(dlg, id); }

  // Channel values of the module: every channel 0, then the given ones.
  void SetBlock(int address, int block, std::initializer_list<std::pair<int, uint32_t>> values) {
    for (int ch = 0; ch < 16; ++ch) SetValue(address, block, ch, 0);
    for (auto [ch, v] : values) SetValue(address, block, ch, v);
  }
  // The module's channel values as a mask (bit i = channel i).
  unsigned Mask(int address, int block, int channels) {
    unsigned mask = 0;
    for (int ch = 0; ch < channels; ++ch) mask |= (Value(address, block, ch) & 1u) << ch;
    return mask;
  }
  std::vector<Frame> Frames() { return SentRequests(); }
  // Frames until the state poller has read the outputs `polls` times more.
  std::vector<Frame> FramesOverPolls(int polls) {
    std::vector<Frame> frames;
    int seen = 0;
    kiv::test::waitUntil([&] {
      for (const Frame& f : Frames()) {
        frames.push_back(f);
        seen += f.function == 3 && f.reg == qmrmap::blockAddr(qmrmap::bDoState, 0);
      }
      return seen >= polls;
    });
    EXPECT_GE(seen, polls);
    return frames;
  }
  static int Count(const std::vector<Frame>& frames, int function, int block) {
    int n = 0;
    for (const Frame& f : frames)
      n += f.function == function && f.reg >= qmrmap::blockAddr(block, 0) && f.reg < qmrmap::blockAddr(block + 1, 0);
    return n;
  }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace newerdo
