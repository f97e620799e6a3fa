// One fixture for the register-level voltage input pages: the simulated-port fixture with one
// module of every member, pages made from this family's creator table.
#pragma once

#include "pages/alarm_voltage/Models.h"
#include "pages/alarm_voltage/Pages.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/AlarmAIFixture.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace alarmv {

namespace ids = kiv::history_ai::ids;
namespace aid = kiv::history_ai::alarm_ids;

struct Member {
  uint32_t code;
  int address;
  const char* model;
  const kiv::history_ai::SAlarmAIModel* row;
  int32_t range0;  // the range the simulated module starts in (the member's first)
  float fullScale;
};
inline const Member kMembers[] = {
    {0x8A43E6F4, 1, "QMR-3874V2", &kiv::alarm_voltage::kModel3874V2, 101, 50},
    {0x35947842, 2, "QMR-3874V3", &kiv::alarm_voltage::kModel3874V3, 98, 300},
    {0x35947843, 3, "QMR-3874V4", &kiv::alarm_voltage::kModel3874V4, 92, 60},
};
inline const Member& kV2 = kMembers[0];

using kiv::test::Request;
using kiv::test::RequestOf;

class AlarmVoltage : public kiv::test::AlarmAIPages {
 protected:
  void SetUp() override {
    m_creators = kiv::alarm_voltage::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Member& m : kMembers) m_modules.push_back({m.address, m.code});
    }
    AlarmAIPages::SetUp();
  }

  CAlarmAIPage* Open(const Member& m) { return OpenAlarmPage(m.code, m.address); }
  // The page's alarm-settings dialog shown from its button, its read shown.
  CAlarmSettingsDlg* ShowAlarmDialog(CAlarmAIPage* page) {
    CAlarmSettingsDlg* d = page->AlarmDialog();
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    const int before = d->ReadsShown();
    EXPECT_TRUE(kiv::test::click(page, kiv::history_ai::alarm_ids::kAlarmSettings));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > before; }));
    return d;
  }
};

}  // namespace alarmv
