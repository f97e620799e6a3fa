// One refused request among answered ones is never shown as answered. Every built page class (the
// first factory row of each) is opened on its module holding one value set and on it holding
// another (ValueSet=2, with the registers no behaviour serves moved too): the fields that differ
// are its read fields, the requests it sent (by function code and first register) its opening's
// requests. Then it is opened once for each of those requests, on the second set, with that one
// refused by an exception reply: every read field shows what the answered open showed or is in
// its "not read" state (never a default, a previous value or one computed from what was not read),
// the refusal leaves a row in the operation log (one row a failure: no new text twice), and the
// page's other requests still go out. A request the page asks again while open is refused a while
// longer and then answered: its run is one row, and the module's return one row that says it
// answers again. The module's time stands still, so that both sets read alike in every open.
//
// Findings left to the pages' own mends: data/one-refusal-kept.tsv (a fault as a prefix, a tab, the
// reason); KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept, KIV_REFUSAL_ONLY=CLASS
// sweeps one page class.
#include "tests/app/pagehost/OneRefusalSupport.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {
namespace one_refusal {

using kiv::test::Answered;
using kiv::test::Failure;

constexpr int kShards = 16;
constexpr const char* kKeptFile = "one-refusal-kept.tsv";

class OneRefusal : public kiv::test::OneRefusalSweep {
 protected:
  void SetUp() override {
    OneRefusalSweep::SetUp();
    m_addressA5 = true;
  }

  // The two answered opens, then one with each request of the second refused.
  bool Sweep(const kiv::pages::PageRow& row, std::vector<std::string>& faults) {
    Answered a;
    if (!OpenAnswered(row, a)) return false;
    for (const QByteArray& key : a.second.requests) FailOpening(row, key, Failure::Refused, a, faults);
    std::printf("PAGE %s (%s): %zu requests, %zu read fields\n", row.className, row.model, a.second.requests.size(),
                a.read.size());
    Hold(1, {});
    return true;
  }
};

TEST_P(OneRefusal, ARefusedRequestLeavesItsFieldsNotReadWithALogRowAndTheOthersStillGoOut) {
  const int swept = SweepShard(kShards, kKeptFile, "KIV_REFUSAL_ONLY", [&](const kiv::pages::PageRow& row, auto& faults) {
    return Sweep(row, faults);
  });
  std::printf("one-refusal sweep shard %d: %d pages, %d read fields, %d opens; %d of %d registers read on opening "
              "hold the same on both value sets\n", GetParam(), swept, m_readFields, m_opens, m_alike, m_registers);
  if (qgetenv("KIV_REFUSAL_ONLY").isEmpty()) {
    EXPECT_GT(m_readFields, 0) << "the sweep found no read field: a change hid them all from it";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, OneRefusal, ::testing::Range(0, kShards));

}  // namespace one_refusal
}  // namespace
