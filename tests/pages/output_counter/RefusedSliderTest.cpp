// A slider write the module refuses, on every output page with a slider: the slider and its value
// text go back on the output the module holds, with a log row, whether the write went out during
// the drag or at its release.
#include "OutputPagesFixture.h"

#include "pages/output_counter/CWorkerAOPage.h"

#include <QSlider>

#include <functional>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;

class RefusedSlider : public OutputPages {
 protected:
  struct Slid {
    QWidget* page = nullptr;
    kiv::ao::SliderPacer* pacer = nullptr;
    int sliderId = 0, valueId = 0;
  };
  struct Case {
    const char* name;
    int address;
    int ch;
    const char* failure;
    // Opens the page and lets it read the output the module holds.
    std::function<Slid(RefusedSlider&)> open;
  };
  void Refuse(int address, bool on) {
    WithModule(address, [on](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = on; });
  }
  static Slid Timer(RefusedSlider& t) {
    CTimerAOPage* page = t.OpenTimerAO(k3631);
    if (!page) return {};
    page->KillTimer(kReadBackTimer);
    page->OnTimer(kReadBackTimer);
    if (!kiv::test::waitUntil([&] { return !page->ReadBackPending(); })) return {};
    return {page, &page->Pacer(0), page->AoModel().ids[0].slider, page->AoModel().ids[0].value};
  }
  static Slid Worker(RefusedSlider& t, uint32_t code, int address) {
    auto* page = t.Open<CWorkerAOPage>(code, address);
    if (!page) return {};
    page->show();
    const int until = page->Refreshes() + 1;  // a read-back round shown
    if (!kiv::test::waitUntil([&] { return page->Refreshes() >= until; })) return {};
    return {page, &page->Pacer(0), idsWorkerAO::kSlider[0], page->AoModel().valueIds[0]};
  }
  static Slid Page3928(RefusedSlider& t) {
    CQMR3928* page = t.Open3928();
    return page ? Slid{page, &page->Pacer(1), ids3928::kSlider[1], ids3928::kValue[1]} : Slid{};
  }
};

TEST_F(RefusedSlider, ARefusedSliderWriteGoesBackOnTheModulesOutput) {
  const Case cases[] = {
      {"timer page", addr::k3631, 0, "设置AO输出值失败", &Timer},
      {"worker current page", addr::k3353C, 0, "设置模拟量输出值失败",
       [](RefusedSlider& t) { return Worker(t, k3353C, addr::k3353C); }},
      {"worker voltage page", addr::k3353V, 0, "设置AO输出值失败",
       [](RefusedSlider& t) { return Worker(t, k3353V, addr::k3353V); }},
      {"AO/DI page", addr::k3928, 1, "设置1通道输出值失败", &Page3928},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(c.address, bAoPowerOn, c.ch, 3000);
    SetValue(c.address, bAoValue, c.ch, 3000);
    const Slid s = c.open(*this);
    ASSERT_NE(s.page, nullptr);
    const int valueId = s.valueId;
    QSlider* slider = kiv::itemAs<QSlider>(s.page, s.sliderId);
    ASSERT_TRUE(slider->isEnabled());
    const int held = slider->value();
    const QString heldText = Text(s.page, valueId);
    ASSERT_FALSE(heldText.isEmpty());
    const int far = held > (slider->minimum() + slider->maximum()) / 2 ? slider->minimum() : slider->maximum();
    ClearLog();
    Refuse(c.address, true);
    // During the drag: the first step writes at once.
    slider->setValue(far);
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.failure)});
    EXPECT_EQ(slider->value(), held);
    EXPECT_EQ(Text(s.page, valueId), heldText);
    // At the release: a step within the pacing period waits, the release writes it.
    slider->setValue((held + far) / 2);
    ASSERT_TRUE(s.pacer->pending());
    emit slider->sliderReleased();
    EXPECT_FALSE(s.pacer->pending());
    EXPECT_EQ(LogCount(QString::fromUtf8(c.failure)), 2);
    EXPECT_EQ(slider->value(), held);
    EXPECT_EQ(Text(s.page, valueId), heldText);
    Refuse(c.address, false);
    EXPECT_EQ(Value(c.address, bAoValue, c.ch), 3000u);
  }
}

// The timer page before any read-back: the output the module holds is not known, so a refused
// write leaves the value text empty rather than on the refused value.
TEST_F(RefusedSlider, ARefusedWriteBeforeAnyReadBackLeavesTheValueNotRead) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  page->KillTimer(kReadBackTimer);
  const SAoChannelIds& ids = page->AoModel().ids[0];
  ASSERT_FALSE(Text(page, ids.value).isEmpty());  // the power-on value, as opening shows it
  Refuse(addr::k3631, true);
  kiv::itemAs<QSlider>(page, ids.slider)->setValue(15000000);
  Refuse(addr::k3631, false);
  EXPECT_EQ(LogTexts().filter(QStringLiteral("设置AO输出值失败")).size(), 1);
  EXPECT_EQ(Text(page, ids.value), "");
}

}  // namespace
}  // namespace aotest
