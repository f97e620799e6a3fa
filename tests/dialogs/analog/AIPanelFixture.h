// The simulated-port fixture with one module of each AI panel family, a host page that records
// what the panels send it, and the page's waveform.
#pragma once

#include "dialogs/analog/CDialogAI.h"
#include "dialogs/analog/CDialogAIAMM.h"
#include "pages/base/CDialogWaveForm.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aitest {

namespace addr {
constexpr int k3577 = 1, k3908HF = 2, k3457R = 3, k3481 = 4, k3622 = 5, k3362N = 6, k3769 = 7;
}

// The page the panels live in: it records WM_CHANNEL_SHOW (channel, flag).
class HostPage : public CBaseDlgClass {
 public:
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CHANNEL_SHOW) shown.emplace_back(int(lParam), int(wParam));
    return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
  std::vector<std::pair<int, int>> shown;
};

// One frame the host sent: read or write, and its first register.
struct SentCall {
  bool write = false;
  int reg = 0;
  bool operator==(const SentCall&) const = default;
};
inline void PrintTo(const SentCall& c, std::ostream* os) { *os << (c.write ? "write " : "read ") << c.reg; }
constexpr SentCall Read(int reg) { return {false, reg}; }
constexpr SentCall Write(int reg) { return {true, reg}; }
constexpr int RangeBlock(int ch) { return qmrmap::blockAddr(qmrmap::bAiRange, ch); }
constexpr int EnableBlock(int ch) { return qmrmap::blockAddr(qmrmap::bAiEnable, ch); }

inline const std::vector<SRangeEntry>& Ranges() {
  static const std::vector<SRangeEntry> r = {{"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}, {"0 ～ 5V", 13},
                                             {"1 ～ 5V", 130}, {"0 ～ 2.5V", 15}, {"-150 ～ +150mV", 4}};
  return r;
}

class AIPanelTest : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_modules = {{addr::k3577, 0x3577},  {addr::k3908HF, 0x35960381}, {addr::k3457R, 0x22244C65},
                 {addr::k3481, 0x3481},  {addr::k3622, 0x3622},       {addr::k3362N, 0x2362},
                 {addr::k3769, 0x3769}};
    SimulatedPort::SetUp();
    m_host = std::make_unique<HostPage>();
    m_host->SetContext(Context());
    m_host->m_nComPort = kCom;
    m_host->Create(0, nullptr);
    m_host->resize(1400, 400);
  }
  void TearDown() override {
    m_host.reset();  // the panels and the waveform are its children
    SimulatedPort::TearDown();
  }

  // Every channel of the module at this range code before a panel reads it.
  void SetModuleRanges(int address, int code) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      for (int ch = 0; ch < qmrmap::kMaxChannels; ++ch) c.value(qmrmap::bAiRange, ch) = uint32_t(code);
      return 0;
    });
  }
  CDialogWaveForm* MakeWave(int channels) {
    auto* wave = new CDialogWaveForm(channels, 0, 0, 65535, 1, QString(), 0);
    wave->SetContext(Context());
    wave->Create(CDialogWaveForm::IDD, m_host.get());
    return wave;
  }
  CDialogAI* MakeAI(int address, uint32_t code, int channels, const QString& model, CDialogWaveForm* wave = nullptr) {
    auto* ai = new CDialogAI(Ranges(), address, code, m_port, channels, model, wave, m_host.get());
    ai->Create(CDialogAI::IDD, m_host.get());
    return ai;
  }
  CDialogAIAMM* MakeMeter(int address, uint32_t code, bool history, const QString& model,
                          CDialogWaveForm* wave = nullptr) {
    auto* ai = new CDialogAIAMM(Ranges(), history, address, code, m_port, model, wave, m_host.get());
    ai->Create(CDialogAIAMM::IDD, m_host.get());
    return ai;
  }

  // What the host sent since the last call, as reads and writes by first register.
  std::vector<SentCall> Sent() {
    std::vector<SentCall> calls;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 4) continue;
      const int fc = uint8_t(f[1]);
      calls.push_back({fc == 5 || fc == 6 || fc == 15 || fc == 16, (uint8_t(f[2]) << 8) | uint8_t(f[3])});
    }
    return calls;
  }

  std::unique_ptr<HostPage> m_host;
};

}  // namespace aitest
