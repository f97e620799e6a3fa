// One fixture for the later-series pages: the simulated-port fixture with one module of every
// page row, pages made from this family's creator table.
#pragma once

#include "dialogs/digital/CDOChannelPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/later_series/Models.h"
#include "pages/later_series/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReadingPages.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace later {

using kiv::digital::SNewerDOModel;
namespace ids = kiv::digital::dopageids;
namespace subids = kiv::digital::doids;

struct DOBoard {
  uint32_t code;
  int address;
  const SNewerDOModel& model;
  int channels;        // outputs of the board
  int32_t firstMode;   // immediate output; then low-to-high, high-to-low, pulse
  bool addressed;      // register-addressed calls (else per-function ranges)
};
inline const DOBoard kBoards[] = {
    {0x3469A, 1, kiv::later_series::kModel3469A, 16, 1, true},   {0x3469B, 2, kiv::later_series::kModel3469B, 16, 1, true},
    {0xC8CEE59C, 3, kiv::later_series::kModel3679A, 2, 0, false}, {0xC8CEE5BD, 4, kiv::later_series::kModel3679B, 2, 0, false},
    {0x3681A, 5, kiv::later_series::kModel3681A, 4, 0, false},    {0x3681B, 6, kiv::later_series::kModel3681B, 4, 0, false},
};
inline const DOBoard& k3469A = kBoards[0];
inline const DOBoard& k3679A = kBoards[2];
inline const DOBoard& k3681B = kBoards[5];

using Frame = kiv::test::SentRequest;

class LaterSeries : public kiv::test::ReadingPages {
 protected:
  void SetUp() override {
    m_creators = kiv::later_series::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const DOBoard& b : kBoards) m_modules.push_back({b.address, b.code, nullptr, ""});
    }
    ReadingPages::SetUp();
  }

  // The page, once its first parameter pass has been shown.
  CNewerDOPage* Open(const DOBoard& b) {
    CNewerDOPage* p = MakePage<CNewerDOPage>(b.code, b.address);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); })) << b.model.caption;
    return p;
  }
  static CDOChannelPage* Sub(CNewerDOPage* p, int ch) { return p->ChannelPage(ch); }
  static kiv::StatePicture* Lamp(CNewerDOPage* p, int ch) {
    return kiv::itemAs<kiv::StatePicture>(p, p->Model().firstLamp + ch);
  }
  static QString Text(QWidget* dlg, int id) { return kiv::itemText(dlg, id); }

  // The module's channel values as a mask (bit i = channel i).
  unsigned Mask(int address, int block, int channels) {
    unsigned mask = 0;
    for (int ch = 0; ch < channels; ++ch) mask |= (Value(address, block, ch) & 1u) << ch;
    return mask;
  }
  std::vector<Frame> Frames() { return SentRequests(); }
  // The first registers of the frames with a write function (5, 6, 15, 16).
  std::set<int> Written() {
    std::set<int> regs;
    for (const Frame& f : Frames())
      if (f.function == 5 || f.function == 6 || f.function == 15 || f.function == 16) regs.insert(f.reg);
    return regs;
  }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace later
