// An answering module beside silent ones on one line, at the program's default time-out: its page
// logs no failure while the silent modules' pages open and time out and while a raw exchange loop
// (the command tester's speed test) takes the line between them.
#include "core/LineSettings.h"
#include "tests/pages/analog_in_1/TimerAIFixture.h"

#include <atomic>
#include <utility>
#include <thread>

namespace aitest {
namespace {

class SharedLine : public TimerAI {
 protected:
  void SetUp() override {
    m_timeoutMs = kiv::LineSettings{}.m_nTimeout;
    TimerAI::SetUp();
  }
};

TEST_F(SharedLine, AnAnsweringModuleLogsNoFailureWhileTheLineIsBusy) {
  const std::pair<int, uint32_t> silent[] = {{addr::k3956, 0x3956}, {addr::k3909, 0x3909}, {addr::k3741, 0x3741}};
  for (const auto& [address, code] : silent) SetSilent(address, true);
  auto* page = MakePage<CTimerAIPage>(0x3374, addr::k3374);
  kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("50"));
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
  std::atomic<bool> testing{true};
  std::atomic<int> exchanges{0};
  std::thread speedTest([&] {
    // Reads one holding register of the answering module, back to back.
    uint8_t request[8] = {uint8_t(addr::k3374), 0x03, 0x00, 0x00, 0x00, 0x01};
    const int32_t crc = QMR8642K_CRCVerify(request, 6);
    request[6] = uint8_t(crc >> 8);
    request[7] = uint8_t(crc & 0xFF);
    while (testing) {
      uint8_t reply[16];
      int32_t length = 7;
      if (QMR8642K_WriteReadChar(m_port->m_hDevice, request, 8, reply, &length, m_timeoutMs) == 7) ++exchanges;
    }
  });
  const int before = page->ResultsShown();
  for (const auto& [address, code] : silent) MakePage(code, address);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() >= before + 3 && exchanges > 3; }));
  testing = false;
  speedTest.join();
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  for (const kiv::test::RecordingLog::Row& row : m_log.Rows())
    EXPECT_FALSE(row.address == addr::k3374 && row.text.contains(QStringLiteral("失败"))) << row.text.toStdString();
}

}  // namespace
}  // namespace aitest
