// The eight-bus sensor page's fixture: the sensor bus with the three sensor modules added (20
// sensors over 8 buses each), pages made from this family's creator table.
#pragma once

#include "pages/temperature_weighing/CQMR3574.h"
#include "pages/temperature_weighing/Pages.h"
#include "tests/dialogs/analog/SensorFixture.h"

#include <string>

namespace sensortest {

namespace addr {
constexpr int k3574 = 1, k3574A = 2, k3574B = 3;
}
constexpr int kBusSensors = 20;

class SensorPages : public SensorBus {
 protected:
  SensorPages() {
    m_creators = kiv::temperature_weighing::PageCreators();
    const std::string bus = "Sensors=" + std::to_string(kBusSensors);
    for (const auto& [address, code] : {std::pair{addr::k3574, 0x3574u}, std::pair{addr::k3574A, 0x3574Au},
                                        std::pair{addr::k3574B, 0x3574Bu}}) {
      kiv::test::BusModule& module = m_modules.emplace_back();
      module.address = address;
      module.code = code;
      module.extra = bus;
    }
  }

  // The sensor page of a model, its waits on `clock` (null: real time), after its table is shown.
  CQMR3574* OpenSensorPage(uint32_t code, int address, kiv::Clock* clock = nullptr, bool waitLoaded = true) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
    auto* page = new CQMR3574(*row, kCom, address);
    kiv::PageContext context = Context();
    context.clock = clock;
    page->SetContext(context);
    page->Create(row->templateId, nullptr);
    page->resize(page->sizeHint());
    m_pages.push_back(page);
    if (waitLoaded) {
      EXPECT_TRUE(WaitReady(page));
    }
    return page;
  }
  static bool WaitReady(CQMR3574* page, int ms = 20000) {
    return kiv::test::waitUntil([&] { return !page->IsLoadingParams() && !page->IsLoadingFile() &&
                                             kiv::isItemEnabled(page, CQMR3574::kReadId); }, ms);
  }
};

}  // namespace sensortest
