#include "pages/base/AnalogRange.h"

#include "platform/Dialogs.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <thread>

namespace {

// Acquisition threads convert every sample; the box for an unsupported full scale must come once,
// from the UI thread, and never hold the worker up.
TEST(RangeNotice, WorkerConversionsShowOneBoxOnTheUiThread)
{
    kiv::test::app();
    kiv::DialogHook hook;
    std::thread worker([] {
        for (int i = 0; i < 1000; ++i)
            RawToValue(0x3017, 11, 10, 3000, 20, 0, 0);
    });
    worker.join();  // finished without anyone answering a box
    ASSERT_TRUE(kiv::test::waitUntil([&] { return hook.count() >= 1; }));
    kiv::test::processEvents();
    ASSERT_EQ(hook.count(), 1);
    EXPECT_EQ(hook.messages().value(0), "暂无该码值范围的支持");
    EXPECT_EQ(hook.requests().value(0).caption, "Kiv");
}

// A module page as the worker's scope knows it.
class ModulePage : public QWidget, public kiv::BoxOwner {
 public:
    QString boxTitle() const override { return QStringLiteral("QMR-3017 地址3 (COM5)"); }
    bool keepBox(const kiv::DialogRequest&, const QWidget*) override { return false; }
};

// The box comes later, on the UI thread: it is about the module of the page whose worker converted,
// while that page is there.
TEST(RangeNotice, TheBoxNamesTheModuleOfThePageWhoseWorkerConverted)
{
    kiv::test::app();
    kiv::DialogHook hook;
    ModulePage page;
    std::thread worker([&] {
        const kiv::BoxScope scope(&page);
        RawToValue(0x3017, 11, 10, 3001, 20, 0, 0);
    });
    worker.join();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return hook.count() >= 1; }));
    EXPECT_EQ(hook.requests().value(0).caption, page.boxTitle());

    auto gone = std::make_unique<ModulePage>();
    std::thread late([&] {
        const kiv::BoxScope scope(gone.get());
        RawToValue(0x3017, 11, 10, 3002, 20, 0, 0);
    });
    late.join();
    gone.reset();  // before the queued box is shown
    ASSERT_TRUE(kiv::test::waitUntil([&] { return hook.count() >= 2; }));
    EXPECT_EQ(hook.requests().value(1).caption, "Kiv");
}

}  // namespace
