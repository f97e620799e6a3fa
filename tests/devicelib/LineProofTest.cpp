// The line's book of requests not yet answered: what a frame proves, when a request may go out and
// which step check goes before it. Frames here are built by hand; no line is involved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelib/LineStep.h"
#include "protocol/Crc.h"

namespace {

using qmr::LineStep;
using Bytes = std::vector<uint8_t>;

Bytes read(uint8_t address, uint8_t fc, uint16_t reg, uint16_t count) {
  return {address, fc, uint8_t(reg >> 8), uint8_t(reg), uint8_t(count >> 8), uint8_t(count)};
}
Bytes write6(uint8_t address, uint16_t reg, uint16_t value) {
  return {address, 6, uint8_t(reg >> 8), uint8_t(reg), uint8_t(value >> 8), uint8_t(value)};
}
// A whole reply with its CRC: data of `bytes` bytes, or an echo, or an exception.
Bytes data(uint8_t address, uint8_t fc, uint8_t bytes) {
  Bytes f{address, fc, bytes};
  f.resize(3 + bytes, 0x11);
  qmr::appendCrc(f);
  return f;
}
Bytes echo(const Bytes& request) {
  Bytes f(request.begin(), request.begin() + 6);
  qmr::appendCrc(f);
  return f;
}
Bytes exception(uint8_t address, uint8_t fc) {
  Bytes f{address, uint8_t(fc | 0x80), 2};
  qmr::appendCrc(f);
  return f;
}

void send(LineStep& s, const Bytes& request, LineStep::Kind kind = LineStep::Kind::Read) {
  s.sent(LineStep::shapeOf(request), kind, 0);
}
LineStep::Proof seen(LineStep& s, const Bytes& f, bool awaited = true) { return s.seen(f.data(), f.size(), 0, awaited); }

TEST(LineProof, AShapeIsWhatARequestCanGetBack) {
  const struct {
    const char* what;
    Bytes request, frame;
    bool gives;
  } cases[] = {
      {"read of 10 registers, 20 bytes", read(1, 3, 0, 10), data(1, 3, 20), true},
      {"read of 10 registers, 8 bytes", read(1, 3, 0, 10), data(1, 3, 8), false},
      {"its exception", read(1, 3, 0, 10), exception(1, 3), true},
      {"another function's exception", read(1, 3, 0, 10), exception(1, 4), false},
      {"another module", read(1, 3, 0, 10), data(2, 3, 20), false},
      {"input registers for holding", read(1, 3, 0, 10), data(1, 4, 20), false},
      {"bits 1-8 are one byte", read(1, 1, 0, 3), data(1, 1, 1), true},
      {"bits 9 are two", read(1, 2, 0, 9), data(1, 2, 1), false},
      {"a write's echo", write6(1, 5, 7), echo(write6(1, 5, 7)), true},
      {"another write's echo", write6(1, 5, 7), echo(write6(1, 5, 8)), false},
      {"a multiple write by start and quantity",
       Bytes{1, 16, 0, 100, 0, 2, 4, 0, 1, 0, 2}, echo(Bytes{1, 16, 0, 100, 0, 2}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineStep::gives(LineStep::shapeOf(c.request), c.frame.data(), c.frame.size()), c.gives);
  }
}

// A frame only one pending request can give proves it and strikes off every request before it;
// one that several can give strikes off only those before the first of them.
TEST(LineProof, AFrameProvesTheOnlyRequestThatCanGiveItAndEveryOneBefore) {
  LineStep s;
  const Bytes a = read(5, 3, 0, 10), b = read(5, 4, 0, 4), c = write6(5, 9, 1);
  send(s, a);
  send(s, b);
  EXPECT_FALSE(s.inStep(LineStep::shapeOf(read(5, 3, 100, 2)))) << "a read of holding registers is pending";
  EXPECT_TRUE(s.inStep(LineStep::shapeOf(c)));
  send(s, c, LineStep::Kind::Write);
  // b's reply comes: a is done too; c waits.
  EXPECT_EQ(seen(s, data(5, 4, 8), false), LineStep::Proof::Earlier);
  EXPECT_TRUE(s.inStep(LineStep::shapeOf(read(5, 3, 100, 2))));
  EXPECT_TRUE(s.pending(5));
  // c's late echo: the write was carried out, and that is told.
  EXPECT_EQ(seen(s, echo(c), false), LineStep::Proof::Newest);
  EXPECT_FALSE(s.pending(5));
  LineStep::LateReply late{};
  ASSERT_TRUE(s.takeLate(&late));  // b's, the run's one note
  EXPECT_FALSE(late.acted);
  ASSERT_TRUE(s.takeLate(&late));
  EXPECT_TRUE(late.acted);
  EXPECT_EQ(late.function, 6);
  EXPECT_FALSE(s.takeLate(&late));

  // Two reads that share the exception: an exception proves neither.
  LineStep t;
  send(t, read(7, 3, 0, 10));
  send(t, read(7, 3, 50, 2), LineStep::Kind::Check);
  EXPECT_EQ(seen(t, exception(7, 3)), LineStep::Proof::Earlier);
  EXPECT_TRUE(t.pending(7));
  EXPECT_EQ(seen(t, data(7, 3, 4)), LineStep::Proof::Newest);  // the check's data proves it
  EXPECT_FALSE(t.pending(7));
  EXPECT_EQ(seen(t, data(7, 3, 20)), LineStep::Proof::Nothing) << "nothing is pending now";
}

// Out of step, the check asks what nothing pending can answer alike; while it stays unanswered
// behind another request, the next check is of its shape, so the book does not grow.
TEST(LineProof, AStepCheckIsWhatNothingPendingCanAnswerAlike) {
  auto fc = [](const Bytes& f) { return f.empty() ? -1 : int(f[1]); };
  auto count = [](const Bytes& f) { return f.size() < 6 ? -1 : f[4] << 8 | f[5]; };
  LineStep s;
  EXPECT_TRUE(s.check(3).empty()) << "in step: no check";
  send(s, read(3, 3, 0, 10));
  Bytes c = s.check(3);
  EXPECT_EQ(fc(c), 4);
  EXPECT_EQ(c[2] << 8 | c[3], LineStep::kCheckRegister);
  send(s, c, LineStep::Kind::Check);
  EXPECT_EQ(s.check(3), c) << "the same check while the read is before it";
  send(s, c, LineStep::Kind::Check);
  // One of the checks answered: the read is done; only checks wait, so the next is of another shape.
  EXPECT_EQ(seen(s, data(3, 4, 16)), LineStep::Proof::Earlier);
  const Bytes next = s.check(3);
  EXPECT_EQ(fc(next), 3);
  EXPECT_EQ(count(next), LineStep::kCheckCount);

  // Every whole shape taken: the identity read with a count no pending read has.
  LineStep t;
  for (uint8_t f : {1, 2, 3, 4}) send(t, read(9, f, LineStep::kCheckRegister, LineStep::kCheckCount));
  const Bytes d = t.check(9);
  EXPECT_EQ(fc(d), 3);
  EXPECT_EQ(count(d), LineStep::kCheckCount - 1);
}

// A module's frames of its upload's shape prove nothing; its other frames do.
TEST(LineProof, AnUploadingModulesFramesOfItsShapeProveNothing) {
  LineStep s;
  send(s, read(4, 3, 0, 10));
  const LineStep::Upload upload{4, 20};
  Bytes bytes = data(4, 3, 20);
  s.passedOver(bytes, 0, upload);
  EXPECT_TRUE(s.pending(4));
  s.passedOver(bytes, 0, LineStep::Upload{});
  EXPECT_FALSE(s.pending(4));
}

}  // namespace
