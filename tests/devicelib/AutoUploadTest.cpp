// Active upload: start by the control register, frames per event, end by silence, release.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "SimBusFixture.h"
#include "sim/PtyServer.h"

namespace {
bool waitFd(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) != 1) return false;
  uint64_t v;
  return ::read(fd, &v, sizeof v) == sizeof v;
}
}  // namespace

TEST(AutoUpload, FramesArriveUntilReleased) {
  kivtest::InProcessBus b;
  {
    std::lock_guard l(b.bus->mutex());
    b.module(3).input[0] = 0x0001;
  }
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE] = {};
  int32_t pending = -1, active = -1, ev = -1;
  EXPECT_FALSE(QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active)) << "not started";
  EXPECT_EQ(active, 0);
  ASSERT_TRUE(QMR8642K_InitAutoUpload(b.h, 3, 2000, &ev, 2, 4000));
  ASSERT_GE(ev, 0);
  EXPECT_FALSE(QMR8642K_InitAutoUpload(b.h, 3, 2000, &ev, 2, 4000)) << "started already";
  {
    std::lock_guard l(b.bus->mutex());
    EXPECT_EQ(b.module(3).holding[4000], 1);
  }
  int got = 0;
  for (int i = 0; i < 200 && got < 3; ++i) {
    if (!waitFd(ev, 1000)) break;
    while (QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active)) {
      ++got;
      EXPECT_EQ(frame[0], 3);
      EXPECT_EQ(frame[1], 4);
      EXPECT_EQ(frame[2], 2);
      EXPECT_EQ(frame[3] << 8 | frame[4], 0x0001);  // register data, high byte first
      EXPECT_EQ(active, 1);
    }
  }
  EXPECT_GE(got, 3);
  // Requests of other threads still get through while uploading.
  uint16_t w = 0;
  EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &w));
  ASSERT_TRUE(QMR8642K_ReleaseAutoUpload(b.h));
  {
    std::lock_guard l(b.bus->mutex());
    EXPECT_EQ(b.module(3).holding[4000], 0) << "release switches the module's upload off";
  }
  EXPECT_FALSE(QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active));
  EXPECT_EQ(active, 0);
}

TEST(AutoUpload, EndsAfterSilence) {
  kivtest::InProcessBus b;
  int32_t ev = -1, pending = -1, active = -1;
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE];
  // Module 1 has no upload of its own: the control write succeeds, no frame ever comes.
  ASSERT_TRUE(QMR8642K_InitAutoUpload(b.h, 1, 50, &ev, 0, 4000));
  ASSERT_TRUE(waitFd(ev, 2000)) << "the end wakes the reader";
  EXPECT_FALSE(QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active));
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(active, 0);
  QMR8642K_ReleaseAutoUpload(b.h);
}

// A release the module refuses says so. While its frames still come the upload goes on (a later
// release ends it); once reception had ended the upload is gone all the same.
TEST(AutoUpload, ARefusedReleaseFailsAndKeepsAnUploadStillReceiving) {
  kivtest::InProcessBus b;
  const auto refuse = [&](int address, bool on) {
    std::lock_guard l(b.bus->mutex());
    b.module(address).faults.refuseFunction = on ? 6 : 0;
    b.module(address).faults.refuseRegister = 4000;
  };
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE] = {};
  int32_t ev = -1, pending = -1, active = -1;
  ASSERT_TRUE(QMR8642K_InitAutoUpload(b.h, 3, 2000, &ev, 2, 4000));
  refuse(3, true);
  EXPECT_FALSE(QMR8642K_ReleaseAutoUpload(b.h));
  {
    std::lock_guard l(b.bus->mutex());
    EXPECT_EQ(b.module(3).holding[4000], 1);
  }
  while (QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active)) {
  }
  // The event stays the upload's: a frame sent after the refusal comes through it (the event may
  // still be set from frames taken above, so wait for a frame, not for the event).
  bool more = false;
  for (int i = 0; i < 20 && !more; ++i) more = waitFd(ev, 100) && QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active);
  ASSERT_TRUE(more) << "frames still come after the refused release";
  EXPECT_EQ(active, 1);
  refuse(3, false);
  EXPECT_TRUE(QMR8642K_ReleaseAutoUpload(b.h));
  EXPECT_FALSE(QMR8642K_GetAutoUploadPacket(b.h, frame, &pending, &active));

  // Module 1 sends nothing: reception ends by silence, then the refused release forgets it.
  ASSERT_TRUE(QMR8642K_InitAutoUpload(b.h, 1, 50, &ev, 0, 4000));
  ASSERT_TRUE(waitFd(ev, 2000));
  refuse(1, true);
  EXPECT_FALSE(QMR8642K_ReleaseAutoUpload(b.h));
  refuse(1, false);
  EXPECT_TRUE(QMR8642K_InitAutoUpload(b.h, 1, 50, &ev, 0, 4000)) << "nothing left of the ended upload";
  EXPECT_TRUE(QMR8642K_ReleaseAutoUpload(b.h));
}

TEST(AutoUpload, ReleasingThePortWhileUploadingStopsTheReader) {
  auto b = std::make_unique<kivtest::InProcessBus>();
  int32_t ev = -1;
  ASSERT_TRUE(QMR8642K_InitAutoUpload(b->h, 3, 2000, &ev, 2, 4000));
  ASSERT_TRUE(waitFd(ev, 1000));
  EXPECT_EQ(QMR8642K_ReleaseDevice(b->h), 1);
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE];
  int32_t pending, active;
  EXPECT_FALSE(QMR8642K_GetAutoUploadPacket(b->h, frame, &pending, &active));
  b->h = -1;
}

TEST(AutoUpload, OverAPseudoTerminal) {
  std::shared_ptr<sim::Bus> bus = sim::Bus::parse(kivtest::kTestBus, nullptr);
  bus->module(3)->input[0] = 0x8001;
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  srv.start();
  int32_t h = kivtest::openTty(72, srv.path());
  ASSERT_GE(h, 0);
  int32_t ev = -1, pending = 0, active = 0;
  ASSERT_TRUE(QMR8642K_InitAutoUpload(h, 3, 2000, &ev, 2, 4000));
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE];
  int got = 0;
  while (got < 3 && waitFd(ev, 1000))
    while (QMR8642K_GetAutoUploadPacket(h, frame, &pending, &active)) {
      ++got;
      EXPECT_EQ(frame[3] << 8 | frame[4], 0x8001);
    }
  EXPECT_GE(got, 3);
  // Requests share the line with frames every 5 ms: a frame that comes before a reply goes to the
  // upload, not into the reply, and none is dropped by the request's flush of stale input.
  int failed = 0;
  for (int i = 0; i < 100; ++i) {
    uint16_t w;
    failed += !QMR8642K_ReadMultiRegsUInt16(h, 2, 0, 1, &w);
  }
  EXPECT_EQ(failed, 0) << "requests pass between frames";
  while (QMR8642K_GetAutoUploadPacket(h, frame, &pending, &active)) ++got;
  EXPECT_TRUE(QMR8642K_ReleaseAutoUpload(h));
  {
    std::lock_guard l(bus->mutex());
    EXPECT_EQ(bus->module(3)->holding[4000], 0);
  }
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(72, nullptr);
}
