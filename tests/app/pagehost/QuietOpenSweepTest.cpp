// Opening a page never waits on the line: every built row's page, made and shown on a silent
// module, sends no request from the UI thread (its first reads run on its workers).
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "sim/ModuleBehaviour.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// Records the requests the UI thread puts on the bus (the test's own thread is the UI thread).
struct UiThreadFrames {
  std::mutex mutex;
  std::thread::id ui;
  std::vector<QByteArray> frames;
  static UiThreadFrames& instance() {
    static UiThreadFrames f;
    return f;
  }
  void take(const uint8_t* frame, size_t n) {
    std::lock_guard lock(mutex);
    if (std::this_thread::get_id() == ui) frames.emplace_back(reinterpret_cast<const char*>(frame), qsizetype(n));
  }
  std::vector<QByteArray> drain() {
    std::lock_guard lock(mutex);
    return std::exchange(frames, {});
  }
};

class UiThreadWatch : public sim::ModuleBehaviour {
 public:
  void onBusFrame(sim::SimModule&, sim::SimTime, const uint8_t* frame, size_t n) override {
    UiThreadFrames::instance().take(frame, n);
  }
};
SIM_REGISTER_BEHAVIOUR(uithreadwatch, [](const sim::ModuleConfig&) { return false; },
                       [](const sim::ModuleConfig&) { return std::make_unique<UiThreadWatch>(); });

using kiv::test::BusModule;

constexpr int kWatchAddress = 250;

// Pages whose first reads still run on the UI thread while they are made: their first pass is not
// yet on their worker. Each is checked to still send, so a page that is mended leaves the list.
const std::set<std::string> kFirstReadsOnTheUiThread = {};

class QuietOpen : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    int address = 1;
    for (const kiv::pages::PageRow& row : kiv::pages::PageTable())
      if (row.built) m_modules.push_back({address++, row.code, nullptr, {}});
    // The one module that watches every frame on the bus.
    BusModule watch{kWatchAddress, kiv::pages::PageTable().front().code};
    watch.extra = "Behaviours=uithreadwatch";
    m_modules.push_back(std::move(watch));
    m_powerOn = false;
    SimulatedPort::SetUp();
    for (const BusModule& m : m_modules) SetSilent(m.address, true);
    UiThreadFrames::instance().ui = std::this_thread::get_id();
  }
};

QString Hex(const QByteArray& frame) { return QString::fromLatin1(frame.toHex(' ')); }

TEST_F(QuietOpen, NoPageSendsFromTheUiThreadWhileItIsMadeAndShown) {
  ASSERT_GT(m_modules.size(), 50u);
  UiThreadFrames::instance().drain();
  for (const BusModule& m : m_modules) {
    if (m.address == kWatchAddress) continue;
    const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
    SCOPED_TRACE(row.className);
    CBaseDlgClass* page = kiv::pages::CreatorOf(row)(row, kCom, m.address);
    page->SetContext(Context(), &row);
    page->Create(row.templateId, nullptr);
    page->resize(page->sizeHint());
    page->show();
    kiv::test::processEvents();  // what the showing queued for at once
    const std::vector<QByteArray> sent = UiThreadFrames::instance().drain();
    if (kFirstReadsOnTheUiThread.count(row.className))
      EXPECT_FALSE(sent.empty()) << row.className << " no longer reads on the UI thread: take it off the list";
    else
      EXPECT_TRUE(sent.empty()) << row.className << " sent " << sent.size() << " request(s) from the UI thread, first "
                                << Hex(sent.front()).toStdString();
    m_pages.push_back(page);
    ClosePage(page);
    UiThreadFrames::instance().drain();  // closing may say goodbye to the module on the UI thread
  }
}

}  // namespace
