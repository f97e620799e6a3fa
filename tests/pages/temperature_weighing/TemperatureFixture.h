// One fixture for the temperature and weighing pages: the simulated-port fixture with one module
// of each sixteen- and eight-channel thermocouple, timer-polled, weighing-bridge and register-map
// model (and silent ones of all but the first) and the frequency input, pages made from this family's
// creator table.
#pragma once

#include "dialogs/analog/COneTemplatePage.h"
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "dialogs/analog/CTcInputPage.h"
#include "pages/temperature_weighing/SixteenTcModels.h"
#include "pages/temperature_weighing/CWeighingPage.h"
#include "pages/temperature_weighing/Pages.h"
#include "pages/temperature_weighing/RegisterMapModels.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace twtest {

using namespace kiv::temperature_weighing;

// The sixteen-channel thermocouple modules of the bus.
struct Tc16Member {
  const char* model;
  uint32_t code;
  int address;
  const SSixteenTcModel* row;
};
inline constexpr Tc16Member kTc16Members[] = {{"QMR-3622", 0x3622, 1, &kModel3622},
                                              {"QMR-3622D", 0x8000EC08, 2, &kModel3622D},
                                              {"QMR-3622F", 0xC7BC34DA, 3, &kModel3622F},
                                              {"QMR-3976", 0xF2950E58, 4, &kModel3976}};
inline const Tc16Member& Member(const char* model) {
  for (const Tc16Member& m : kTc16Members)
    if (QString::fromUtf8(m.model) == QString::fromUtf8(model)) return m;
  return kTc16Members[0];
}

// The weighing-bridge modules (bridges, relays), each with a silent twin.
struct WeighMember {
  const char* model;
  const SWeighingModel* row;
  uint32_t code;
  int channels, relays;
  int address;
  int silentAddress;
};
inline constexpr WeighMember kWeighMembers[] = {{"QMR-3184", &kModel3184, 0x3184, 4, 4, 11, 21},
                                                {"QMR-3635", &kModel3635, 0xB937E788, 6, 0, 12, 22},
                                                {"QMR-3635KS", &kModel3635KS, 0x248FF2FC, 6, 0, 13, 23}};
// The register-map modules, each with a silent twin.
struct RegisterMember {
  const char* model;
  uint32_t code;
  int channels;
  const kiv::register_ai::SRegisterAIModel* row;
  int address;
  int silentAddress;
};
inline constexpr RegisterMember kRegisterMembers[] = {{"QMR-3790", 0xB9382889, 8, &kModel3790, 14, 24},
                                                      {"QMR-3769KS", 0x3595C20E, 8, &kModel3769KS, 15, 25}};

// The eight-channel thermocouple and the timer-polled modules, each with a silent twin 10 above.
struct TcMember {
  const char* model;
  uint32_t code;
  int address;
};
inline constexpr TcMember kTcMembers[] = {
    {"QMR-3481H", 0x2481, 31}, {"QMR-3627", 0xF2950E60, 32}, {"QMR-3338", 0x3338, 33}, {"QMR-3766", 0x3766, 34}};
inline constexpr int kSilentTwin = 10;

// The eight-channel one-template modules: the QMR-3769 plain, with the Y suffix and with a suffix
// of no variant, and the QMR-3769-1.
struct VariantMember {
  const char* model;
  uint32_t code;
  const char* suffix;
  int address;
};
inline constexpr VariantMember kVariantMembers[] = {{"QMR-3769", 0x3769, nullptr, 51},
                                                    {"QMR-3769Y", 0x3769, "Y", 52},
                                                    {"QMR-3769N", 0x3769, "N", 53},
                                                    {"QMR-3769-1", 0x37691, nullptr, 54}};

// The QMR-3769's channel variants on the eight-channel page.
struct ChannelVariantMember {
  const char* model;
  uint32_t code;
  int address;
};
inline constexpr ChannelVariantMember kChannelVariantMembers[] = {{"QMR-3769C4", 0x3769C4, 105},
                                                                  {"QMR-3769V4", 0x37694, 106}};
inline constexpr ChannelVariantMember kFourChannelMember{"QMR-3769G-4", 0x6BA11D68, 107};

// A recorded CSV line's fields, trimmed, without the empty one after the last comma.
inline QStringList CsvLineFields(const QString& line) {
  QStringList fields = line.split(QLatin1Char(','));
  if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
  for (QString& f : fields) f = f.trimmed();
  return fields;
}

// A code held on one channel of a one-template page at a range, and the value the page then shows
// in the channel's CSV column and in its panel.
struct HeldValue {
  const char* name;
  const char* member;
  int channel;
  uint32_t range;
  double raw;
  const char* value;
  const char* column;
};

// The frequency-input module, its input held at 500.0 Hz.
inline constexpr uint32_t kFrequencyCode = 0x5F2B5318;
inline constexpr int kFrequencyAddress = 121;

class Temperature : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Tc16Member& m : kTc16Members) {
        kiv::test::BusModule& module = m_modules.emplace_back();  // filled in place: GCC 12 warns falsely on a moved one
        module.address = m.address;
        module.code = m.code;
        module.extra = "Ambient=25\nBurnout3=1";
      }
      for (const WeighMember& m : kWeighMembers)
        for (int address : {m.address, m.silentAddress}) AddModule(address, m.code);
      for (const RegisterMember& m : kRegisterMembers)
        for (int address : {m.address, m.silentAddress}) AddModule(address, m.code);
      for (const TcMember& m : kTcMembers)
        for (int address : {m.address, m.address + kSilentTwin}) AddModule(address, m.code);
      for (const VariantMember& m : kVariantMembers)
        m_modules.push_back({.address = m.address, .code = m.code, .variant = m.suffix, .extra = {}});
      for (const ChannelVariantMember& m : kChannelVariantMembers) AddModule(m.address, m.code);
      AddModule(kFourChannelMember.address, kFourChannelMember.code);
      AddModule(kFrequencyAddress, kFrequencyCode);
      m_modules.back().extra = "AIWave0=const:5000";
    }
    SimulatedPort::SetUp();
    if (!m_demoBus) {
      for (const WeighMember& m : kWeighMembers) SetSilent(m.silentAddress, true);
      for (const RegisterMember& m : kRegisterMembers) SetSilent(m.silentAddress, true);
      for (const TcMember& m : kTcMembers) SetSilent(m.address + kSilentTwin, true);
    }
  }

  void AddModule(int address, uint32_t code) {
    kiv::test::BusModule& module = m_modules.emplace_back();
    module.address = address;
    module.code = code;
  }

  // A weighing page with its start-up read shown.
  CWeighingPage* OpenWeighing(uint32_t code, int address) {
    auto* page = MakePage<CWeighingPage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  CWeighingPage* OpenWeighing(const WeighMember& m) { return OpenWeighing(m.code, m.address); }
  // Starts at a short interval, waits for `shown` more displays, stops.
  void Weigh(CWeighingPage* page, int shown = 1) {
    page->show();
    const int from = page->ReadingsShown();
    kiv::setItemText(page, weigh::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().startId));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().stopId));
  }
  // A register-map page with its parameter pass done.
  CRegisterAIPage* OpenRegister(const RegisterMember& m, int address) {
    auto* page = MakePage<CRegisterAIPage>(m.code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      page->show();
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    }
    return page;
  }
  // Acquisition on at a short interval; true once `more` readings were applied.
  bool AcquireRegister(CRegisterAIPage* page, int more = 1) {
    if (!page->IsAcquiring()) {
      kiv::setItemText(page, kiv::register_ai::regids::kInterval, QStringLiteral("10"));
      kiv::test::click(page, kiv::register_ai::regids::kStart);
    }
    const int target = page->Readings() + more;
    return kiv::test::waitUntil([&] { return page->Readings() >= target; });
  }
  // Plain holding registers of the module.
  void SetHolding(int address, int reg, uint16_t value) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = value; });
  }
  uint16_t Holding(int address, int reg) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)]; });
  }

  // The page with its start-up read shown.
  CTcInputPage* Open(const Tc16Member& m) {
    auto* page = MakePage<CTcInputPage>(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  // Starts with back-to-back reads and waits until `shown` more readings were shown.
  void Acquire(CTcInputPage* page, int shown = 1) {
    page->show();
    const int from = page->ReadingsShown();
    kiv::setItemText(page, tc16::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
  }
  // Every channel's enable bit of the simulated module.
  uint16_t ModuleEnables(int address) {
    uint16_t mask = 0;
    for (int ch = 0; ch < kTc16Channels; ++ch)
      if (Value(address, qmrmap::bAiEnable, ch)) mask |= uint16_t(1u << ch);
    return mask;
  }
  void SetModuleEnables(int address, uint16_t mask) {
    for (int ch = 0; ch < kTc16Channels; ++ch) SetValue(address, qmrmap::bAiEnable, ch, (mask >> ch) & 1);
  }
  // Every request to the module answered with exception 4 (or served again).
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 4 : 0; });
  }
  void SetAmbient(int address, double degrees) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.ambient() = degrees; });
    Advance(std::chrono::milliseconds(1));
  }

  QString Record(CTcInputPage* page) {
    const QString path = m_dir.filePath(QStringLiteral("rows.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    return path;
  }
  QString Record(CWeighingPage* page) {
    const QString path = m_dir.filePath(QStringLiteral("weights.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    return path;
  }
  // One file per kind: the recorder's AI file.
  QString Record(CRegisterAIPage* page) {
    kiv::test::RecordTo(page->Recorder(), m_boxes, m_dir.filePath(QStringLiteral("inputs%1.csv").arg(m_nFiles++)));
    return page->Recorder()->GetPath(CSaveFile::kAI);
  }
  // A one-template page, shown (its display follows only while shown).
  COneTemplatePage* OpenOneTemplate(const VariantMember& m) {
    auto* page = MakePage<COneTemplatePage>(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      page->show();
      EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    }
    return page;
  }
  bool StartOneTemplate(COneTemplatePage* page) {
    kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("10"));
    return kiv::test::click(page, page->ModelRow().ids.start);
  }
  QString Record(COneTemplatePage* page) {
    const QString path = m_dir.filePath(QStringLiteral("inputs%1.csv").arg(m_nFiles++));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    return path;
  }
  // The module of `m` holds c.raw on c.channel at c.range; the page opened, acquiring and recording
  // shows c.value in the column named c.column and in the channel's panel value.
  void ExpectHeldValue(const VariantMember& m, const HeldValue& c) {
    SetValue(m.address, qmrmap::bAiRange, c.channel, c.range);
    HoldRaw(m.address, c.channel, c.raw);
    COneTemplatePage* page = OpenOneTemplate(m);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(StartOneTemplate(page));
    const QString path = Record(page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 3; }));
    const QStringList header = CsvLineFields(FileLines(path)[0]);
    const QStringList row = CsvLineFields(FileLines(path)[2]);
    const int column = int(header.indexOf(QString::fromUtf8(c.column)));
    ASSERT_GE(column, 1) << header.join('|').toStdString();
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[column], QString::fromUtf8(c.value));
    // The column names the unit the panel shows beside the channel: one table gives both.
    const QString unit = kiv::itemText(page->AIPanel(), CAIPanel::IDC_FIRST_UNIT + c.channel);
    EXPECT_TRUE(header[column].startsWith(QStringLiteral("AI%1(%2)").arg(c.channel).arg(unit)))
        << header[column].toStdString() << " / " << unit.toStdString();
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      return kiv::itemText(page->AIPanel(), CAIPanel::IDC_FIRST_VALUE + c.channel) == QString::fromUtf8(c.value);
    }));
    ClosePage(page);
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  static bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }

  bool m_demoBus = false;  // set by a derived fixture's constructor
  QTemporaryDir m_dir;
  int m_nFiles = 0;
};

}  // namespace twtest
