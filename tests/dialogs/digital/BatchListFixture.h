// The batch lists against a simulated bus: the two- and four-channel linkage modules, records as
// a page keeps them, lists made as the parameter window makes them.
#pragma once

#include "core/CQMR8642K_RS485.h"
#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/CBatchRow.h"
#include "pages/base/ChannelParams.h"
#include "protocol/CallMap.h"
#include "platform/DialogBuilder.h"
#include "sim/ModuleBehaviour.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <array>
#include <memory>

namespace batchtest {

constexpr int k3877 = 1, k3387 = 2;
constexpr uint32_t kCode3877 = 0xC7BBF3DB, kCode3387 = 0xC7BBF45E;

using kiv::test::FailWritesAt;

class BatchLists : public kiv::test::SimulatedPort {
 protected:
  // A derived fixture lists further modules in its constructor; the two linkage modules come first.
  void SetUp() override {
    m_modules.insert(m_modules.begin(), {{k3877, kCode3877}, {k3387, kCode3387}});
    SimulatedPort::SetUp();
  }
  void TearDown() override {
    m_lists.clear();
    SimulatedPort::TearDown();
  }

  template <class List, class Record>
  List* Make(Record* records, int channels, const QString& model = "QMR-3387D", int address = k3387) {
    auto* list = new List(m_port, model, address, channels, records);
    list->Create(List::IDD, nullptr);
    m_lists.emplace_back(list);
    return list;
  }

  // Presses a worker button and waits for the buttons to come back.
  static bool RunWorker(CBatchList* list, int button) {
    if (!kiv::test::click(list, button)) return false;
    return kiv::test::waitUntil([list] { return !list->IsBusy(); });
  }
  static QComboBox* Combo(CBatchList* list, int ch) {
    return qobject_cast<CComboRow*>(list->Row(ch))->Combo();
  }
  static QString Shown(CBatchList* list, int ch) { return Combo(list, ch)->currentText(); }

  // Function code, first register (or bit) and count of the frames sent since the last call,
  // without the library's read of a module's channel counts.
  struct Request {
    int fc, start, count;
    bool operator==(const Request&) const = default;
    friend void PrintTo(const Request& r, std::ostream* os) {
      *os << "{FC " << r.fc << ", " << r.start << ", " << r.count << "}";
    }
  };
  std::vector<Request> Requests() {
    std::vector<Request> out;
    for (const QByteArray& f : SentFrames())
      if (f.size() >= 6 && ((uint8_t(f[2]) << 8) | uint8_t(f[3])) != qmrmap::kSystem)
        out.push_back({uint8_t(f[1]), (uint8_t(f[2]) << 8) | uint8_t(f[3]), (uint8_t(f[4]) << 8) | uint8_t(f[5])});
    return out;
  }

  std::vector<std::unique_ptr<CBatchList>> m_lists;
};

}  // namespace batchtest
