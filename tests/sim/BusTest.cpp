#include <gtest/gtest.h>

#include "sim/Bus.h"

TEST(Bus, ParsesModules) {
  std::string err;
  auto bus = sim::Bus::parse("[Line]\nBaud=115200\n[M1]\nAddress=3\nModel=QMR-3444\nDeviceType=0x3444\n", &err);
  ASSERT_TRUE(bus) << err;
  ASSERT_NE(bus->module(3), nullptr);
}
