// What the fixtures of the alarm input pages (CAlarmAIPage) share: a page opened with its
// parameters read, acquisition started and its results waited for, module values and refusals,
// and the controls' texts, states and pictures. Each family fixture lists its own modules.
#pragma once

#include "pages/family_bases/CAlarmAIPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace kiv::test {

// One request of the host: function, first address, count.
struct Request {
  int function;
  int start;
  int count;
  bool operator==(const Request&) const = default;
};
inline void PrintTo(const Request& r, std::ostream* os) {
  *os << "{fc " << r.function << ", " << r.start << ", " << r.count << "}";
}
inline Request RequestOf(const QByteArray& f) {
  auto word = [&](int at) { return (uint8_t(f[at]) << 8) | uint8_t(f[at + 1]); };
  return {uint8_t(f[1]), word(2), f.size() >= 6 ? word(4) : 0};
}

class AlarmAIPages : public SimulatedPort {
 protected:
  // The page with its parameters read (state 1).
  CAlarmAIPage* OpenAlarmPage(uint32_t code, int address) {
    auto* page = MakePage<CAlarmAIPage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(waitUntil([&] { return page->ParamsRead(); }));
    }
    return page;
  }
  // Starts with this interval text and waits for `rows` more results.
  void StartAndTake(CAlarmAIPage* page, int rows, const QString& interval = QStringLiteral("20")) {
    kiv::setItemText(page, kiv::history_ai::ids::kInterval, interval);
    const int before = page->RowsTaken();
    ASSERT_TRUE(click(page, kiv::history_ai::ids::kStart));
    ASSERT_TRUE(waitUntil([&] { return page->RowsTaken() >= before + rows; }));
  }
  void SetBlock(int address, int block, std::initializer_list<uint32_t> values) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      int ch = 0;
      for (uint32_t v : values) c.value(block, ch++) = v;
      return 0;
    });
  }
  // Every request of the module answered with an exception (or again served).
  void Refuse(int address, bool refused) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refused ? 4 : 0; });
  }
  // The requests sent since the last call; with `writes`, only the writes (coils and registers).
  std::vector<Request> Requests(bool writes = false) {
    std::vector<Request> out;
    for (const QByteArray& f : SentFrames()) {
      const Request r = RequestOf(f);
      if (!writes || r.function == 5 || r.function == 6 || r.function == 15 || r.function == 16) out.push_back(r);
    }
    return out;
  }
  // The history resets of a page on the module's registers, by the frames they send: the channels'
  // coils in one write, then the average's coil on a module with an average. Before any value is
  // shown the edits are emptied; once shown, a read-back that fails leaves them as they were.
  void ExpectRegisterResets(uint32_t code, int address, bool average) {
    namespace hai = kiv::history_ai;
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.value(qmrmap::bAiAvgEnable, 0) = 1; });
    CAlarmAIPage* page = OpenAlarmPage(code, address);
    ASSERT_NE(page, nullptr);
    const hai::SHistoryIds& id = *page->ModelRow().ids;
    struct Case {
      int button;
      std::vector<Request> writes;
      std::vector<int> emptied;
    };
    const std::vector<int> maxima(id.histMax.begin(), id.histMax.end()), minima(id.histMin.begin(), id.histMin.end());
    auto withAverage = [&](std::vector<Request> w, int coil) {
      if (average) w.push_back({15, coil, 1});
      return w;
    };
    auto withAverageEdit = [&](std::vector<int> e, int edit) {
      if (average) e.push_back(edit);
      return e;
    };
    const Case cases[] = {
        {hai::ids::kResetAllMax, withAverage({{15, 1114, 8}}, 1179), withAverageEdit(maxima, hai::alarm_ids::kAvgHistMax)},
        {hai::ids::kResetAllMin, withAverage({{15, 1181, 8}}, 1246), withAverageEdit(minima, hai::alarm_ids::kAvgHistMin)},
        {id.resetMax[3], {{15, 1117, 1}}, {id.histMax[3]}},
        {id.resetMin[3], {{15, 1184, 1}}, {id.histMin[3]}},
    };
    auto allEdits = [&] {
      std::vector<int> edits = maxima;
      edits.insert(edits.end(), minima.begin(), minima.end());
      if (average) edits.insert(edits.end(), {hai::alarm_ids::kAvgHistMax, hai::alarm_ids::kAvgHistMin});
      return edits;
    };
    Requests();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "before values, button " << c.button);
      for (int edit : allEdits()) kiv::setItemText(page, edit, QStringLiteral("x"));
      ASSERT_TRUE(click(page, c.button));
      EXPECT_EQ(Requests(true), c.writes);
      for (int edit : c.emptied) EXPECT_EQ(Text(page, edit), "") << edit;
    }
    page->show();
    HoldRaw(address, 0, 32768);
    StartAndTake(page, 1, QStringLiteral("20"));
    auto fresh = [&](int edit) { return !Text(page, edit).isEmpty() && Text(page, edit) != "x"; };
    ASSERT_TRUE(waitUntil([&] {
      return fresh(id.histMax[0]) && fresh(id.histMin[0]) &&
             (!average || (fresh(hai::alarm_ids::kAvgHistMax) && fresh(hai::alarm_ids::kAvgHistMin)));
    }));
    ASSERT_TRUE(click(page, hai::ids::kStop));
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<FailReadsAt>(225, 140));  // the histories and the average's
      return 0;
    });
    Requests();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "read-back refused, button " << c.button);
      ClearLog();
      ASSERT_TRUE(click(page, c.button));
      EXPECT_EQ(Requests(true), c.writes);
      // The reset values are gone from the module: the read that failed leaves the edits empty
      // and is a log row.
      for (int edit : c.emptied) EXPECT_EQ(Text(page, edit), "") << edit;
      EXPECT_FALSE(LogTexts().isEmpty());
      for (const QString& row : LogTexts()) EXPECT_TRUE(row.endsWith(QStringLiteral("失败"))) << row.toStdString();
    }
  }
  static kiv::PictureState Lamp(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id)->state(); }
  // The page's alarm lamps as pictures, a channel a case: the channel's enable and each alarm's mode
  // and state as the module holds them when the page starts. Checked after the start-up read and
  // after a state read of the acquisition, with the page at its smallest size; then a clear of
  // every upper alarm: green where the alarm is on, grey where its mode is 0.
  void ExpectLampPictures(uint32_t code, int address) {
    using namespace qmrmap;
    enum Lit { Red, Green, Grey };
    struct Channel {
      uint32_t enable, hiMode, hiState, loMode, loState;
      Lit hi, lo;
    };
    const Channel channels[] = {
        {1, 1, 1, 1, 0, Red, Green},  {1, 1, 0, 0, 1, Green, Grey}, {1, 0, 1, 1, 1, Grey, Red},
        {0, 1, 1, 1, 0, Grey, Grey},  {0, 0, 0, 0, 0, Grey, Grey},  {1, 0, 0, 1, 1, Grey, Red},
        {1, 1, 1, 0, 0, Red, Grey},   {1, 1, 0, 1, 0, Green, Green},
    };
    auto column = [&](uint32_t Channel::*field) {
      std::vector<uint32_t> v;
      for (const Channel& c : channels) v.push_back(c.*field);
      return v;
    };
    const std::pair<int, uint32_t Channel::*> blocks[] = {{bAiEnable, &Channel::enable},
                                                           {bAiAlmModeHi, &Channel::hiMode},
                                                           {bAiAlmStatHi, &Channel::hiState},
                                                           {bAiAlmModeLow, &Channel::loMode},
                                                           {bAiAlmStatLow, &Channel::loState}};
    for (const auto& [block, field] : blocks)
      WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
        const std::vector<uint32_t> values = column(field);
        for (size_t ch = 0; ch < values.size(); ++ch) c.value(block, int(ch)) = values[ch];
        return 0;
      });
    CAlarmAIPage* page = OpenAlarmPage(code, address);
    ASSERT_NE(page, nullptr);
    page->show();
    page->resize(page->minimumSizeHint());
    const QPixmap* lit[] = {m_pictures.m_hbmLampRed, m_pictures.m_hbmLampGreen, m_pictures.m_hbmLampGrey};
    for (const QPixmap* p : lit) ASSERT_TRUE(p && !p->isNull());
    const kiv::history_ai::SAlarmIds& ids = *page->AlarmRow().alarmIds;
    auto expectLamp = [&](int id, Lit want) {
      auto* lamp = kiv::itemAs<kiv::StatePicture>(page, id);
      EXPECT_EQ(lamp->shownPicture(), lit[want]) << "lamp " << id;
      EXPECT_GE(lamp->width(), lit[want]->width()) << "lamp " << id;
      EXPECT_GE(lamp->height(), lit[want]->height()) << "lamp " << id;
    };
    auto expectAll = [&](const char* when) {
      SCOPED_TRACE(when);
      kiv::test::processEvents();
      for (size_t ch = 0; ch < std::size(channels); ++ch) {
        SCOPED_TRACE(testing::Message() << "channel " << ch);
        expectLamp(ids.hiLamp[ch], channels[ch].hi);
        expectLamp(ids.loLamp[ch], channels[ch].lo);
      }
    };
    expectAll("start-up read");
    StartAndTake(page, 1, QStringLiteral("60000"));
    ASSERT_TRUE(click(page, kiv::history_ai::ids::kStop));
    expectAll("state read");
    // The stored state stays for the next state read.
    for (size_t ch = 0; ch < std::size(channels); ++ch) {
      ASSERT_TRUE(click(page, ids.clearHi[ch]));
      expectLamp(ids.hiLamp[ch], channels[ch].hiMode ? Green : Grey);
      EXPECT_EQ(page->m_HiAlarmState.ValueOr(std::vector<int32_t>(std::size(channels), -1))[ch], int32_t(channels[ch].hiState)) << ch;
    }
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  static bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }
  void Record(CAlarmAIPage* page, const QString& path) { RecordTo(page->Recorder(), m_boxes, path); }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace kiv::test
