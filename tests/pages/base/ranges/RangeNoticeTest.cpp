#include "pages/base/AnalogRange.h"

#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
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

}  // namespace
