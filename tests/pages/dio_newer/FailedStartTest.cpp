// A page of the family opened on a silent module, whose module then answers, asks again for what
// its first reads could not read: its modes and settings come, as on a page opened on an answering
// module (the per-channel DI, DO and DI/DO pages, the DI/DO tab page).
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/CDIDOPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

using kiv::dio_newer::DIValue;

// Checks that pages opened on a silent module recover by themselves once it answers. Each row of
// the case table gives a page's code and two predicates, one telling that the first pass is over
// and one telling that modes and settings are known. The single parameterized test silences the
// module, opens the page, waits for the first predicate, lets the module answer and waits for the
// second.
constexpr int kAddress = 1;

// Null is accepted because callers pass the result of a dynamic_cast; a page of the wrong type
// then counts as not known. Channel 0 stands for all channels.
bool DIModesKnown(CNewerDIPage* p) { return p && p->Shared().At(DIValue::Mode, 0).IsRead(); }
bool DOModesKnown(CNewerDOPage* p) { return p && p->Shared().modes[0].IsRead(); }
bool DIPassDone(CNewerDIPage* p) { return p && p->ParamPasses() >= 1; }
bool DOPassDone(CNewerDOPage* p) { return p && p->ParamsRead() && !p->ReaderRunning(); }
// There is no null check here, so callers test DOModesKnown first and rely on && to stop at a null
// page.
bool DOSafeTimeShown(CNewerDOPage* p) { return !kiv::itemText(p, kiv::digital::dopageids::kSafeTime).isEmpty(); }

struct Case {
  const char* name;
  uint32_t code;
  std::function<bool(CBaseDlgClass*)> firstPassDone;  // its reads failed
  std::function<bool(CBaseDlgClass*)> read;           // modes (and settings) as the module holds them
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"DI", 0xC79962BE, [](CBaseDlgClass* p) { return DIPassDone(dynamic_cast<CNewerDIPage*>(p)); },
     [](CBaseDlgClass* p) {
       auto* di = dynamic_cast<CNewerDIPage*>(p);
       return DIModesKnown(di) && !kiv::itemText(di, kiv::dio_newer::dipageids::kSafeTime).isEmpty();
     }},
    {"DO", 0xC799612A, [](CBaseDlgClass* p) { return DOPassDone(dynamic_cast<CNewerDOPage*>(p)); },
     [](CBaseDlgClass* p) {
       auto* d = dynamic_cast<CNewerDOPage*>(p);
       return DOModesKnown(d) && DOSafeTimeShown(d);
     }},
    {"DI/DO", 0x2647,
     [](CBaseDlgClass* p) {
       auto* page = dynamic_cast<CDIDOPage*>(p);
       return page && DIPassDone(page->DISide()) && DOPassDone(page->DOSide());
     },
     [](CBaseDlgClass* p) {
       // This pointer is used unchecked: the test asserts firstPassDone first, and that predicate
       // has already rejected a null cast.
       auto* page = dynamic_cast<CDIDOPage*>(p);
       return DIModesKnown(page->DISide()) && DOModesKnown(page->DOSide()) && DOSafeTimeShown(page->DOSide());
     }},
    {"DI/DO tabs", 0xC799A84B,
     [](CBaseDlgClass* p) {
       auto* page = dynamic_cast<CQMR3647C*>(p);
       return page && page->ReadBacks() >= 1 && !page->ReadBackRunning();
     },
     [](CBaseDlgClass* p) {
       auto* page = dynamic_cast<CQMR3647C*>(p);
       // A negative mode counts as not read, so 0 is a valid mode here.
       return page->DIMode(0) >= 0 && page->DOMode(0) >= 0 &&
              !kiv::itemText(page, kiv::dio_newer::tabids::kSafeTime).isEmpty();
     }},
};

class NewerDIOFailedStart : public kiv::test::SimulatedPort, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    m_creators = kiv::dio_newer::PageCreators();
    m_modules = {{kAddress, GetParam().code, nullptr, ""}};
    SimulatedPort::SetUp();
  }
};

TEST_P(NewerDIOFailedStart, AModuleThatAnswersAfterAFailedStartHasItsModesAndSettingsReadAgain) {
  const Case& c = GetParam();
  // The module is silenced before the page exists, so that the page's very first reads fail.
  SetSilent(kAddress, true);
  CBaseDlgClass* page = MakeStillReading(c.code, kAddress);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return c.firstPassDone(page); }));
  // Without this check the last wait could pass on values read at opening and would prove nothing
  // about reading again.
  EXPECT_FALSE(c.read(page));
  SetSilent(kAddress, false);
  // Nothing is clicked or reopened in between, so the values can only come from the page asking
  // again on its own.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return c.read(page); }, 5000));
  ClosePage(page);
}

INSTANTIATE_TEST_SUITE_P(Pages, NewerDIOFailedStart, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest does not accept '/' or spaces in a test name, so they are
                           // dropped: "DI/DO tabs" becomes "DIDOtabs". The results must stay
                           // distinct between cases.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
