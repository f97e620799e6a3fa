// One fixture for the first energy meter pages: the simulated-port fixture with one module of
// every model and variant, pages made from this family's creator table, ticks driven one at a time.
#pragma once

#include "pages/energy_1/Pages.h"
#include "protocol/CallMap.h"
#include "tests/support/MeterFixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace energytest {

namespace addr {
constexpr int k3176 = 1, k3176T = 2, k3176AT = 3, k3176A = 4, k3176N = 5, k3176NT = 6, k3452 = 7;
constexpr int k3927 = 8, k3927T = 9, k3927A = 10, k3927AT = 11, k3485 = 12, k3485T = 13, k3485A = 14, k3485AT = 15;
constexpr int k3927APage = 16, k3927C = 17, k3927N = 18, k3927NT = 19, k3485N = 20, k3485NT = 21;
constexpr int k3386 = 22, k3386T = 23, k3386A = 24, k3386AT = 25, k3386N = 26, k3386NT = 27;
}
constexpr uint32_t k3176 = 0x3176, k3176N = 0x2176, k3452 = 0x3452;
constexpr uint32_t k3927 = 0x3927, k3927A = 0x3927A, k3927C = 0xC844A2AB, k3927N = 0x2927, k3485 = 0x3485, k3485N = 0x2485;
constexpr uint32_t k3386 = 0x3386, k3386A = 0x3386A, k3386N = 0x2386;

using kiv::test::Request;

class EnergyMeters : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    if (m_modules.empty())
      m_modules = {{addr::k3176, k3176, nullptr, ""},  {addr::k3176T, k3176, "T", ""},   {addr::k3176AT, k3176, "AT", ""},
                   {addr::k3176A, k3176, "A", ""},     {addr::k3176N, k3176N, nullptr, ""}, {addr::k3176NT, k3176N, "NT", ""},
                   {addr::k3452, k3452, nullptr, ""},
                   {addr::k3927, k3927, nullptr, ""},   {addr::k3927T, k3927, "T", ""},   {addr::k3927A, k3927, "A", ""},
                   {addr::k3927AT, k3927, "AT", ""},    {addr::k3485, k3485, nullptr, ""}, {addr::k3485T, k3485, "T", ""},
                   {addr::k3485A, k3485, "A", ""},      {addr::k3485AT, k3485, "AT", ""},
                   {addr::k3927APage, k3927A, nullptr, ""}, {addr::k3927C, k3927C, nullptr, ""},
                   {addr::k3927N, k3927N, nullptr, ""}, {addr::k3927NT, k3927N, "NT", ""},
                   {addr::k3485N, k3485N, nullptr, ""}, {addr::k3485NT, k3485N, "NT", ""},
                   {addr::k3386, k3386, nullptr, ""},   {addr::k3386T, k3386, "T", ""},
                   {addr::k3386A, k3386A, nullptr, ""}, {addr::k3386AT, k3386A, "AT", ""},
                   {addr::k3386N, k3386N, nullptr, ""}, {addr::k3386NT, k3386N, "NT", ""}};
    MeterPages::SetUp();
  }

  // The requests since the last call without the library's own count reads.
  std::vector<Request> ReadingRequests() {
    std::vector<Request> sent = Requests();
    std::erase_if(sent, [](const Request& r) { return r.first >= 9000 && r.first < 9100; });
    return sent;
  }
  // (first, count) of the input-register reads among the requests, in order.
  static std::vector<std::pair<int, int>> InputReads(const std::vector<Request>& requests) {
    std::vector<std::pair<int, int>> reads;
    for (const Request& r : requests)
      if (r.function == 4) reads.emplace_back(r.first, r.count);
    return reads;
  }
  // Quantities of the energy calls among the requests, in order.
  static std::vector<int> EnergyQuantities(const std::vector<Request>& requests) {
    std::vector<int> q;
    for (const Request& r : requests) {
      const int block = (r.first - qmrmap::kBlockBase) / qmrmap::kBlockStride;
      if (r.function == 3 && r.first >= qmrmap::kBlockBase && block >= qmrmap::bEnergy &&
          block < qmrmap::bEnergy + qmrmap::kEnergyQuantities)
        q.push_back(block - qmrmap::bEnergy);
    }
    return q;
  }
};

}  // namespace energytest
