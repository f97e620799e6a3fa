#include "pages/output_counter/CQMR3905.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogDA.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QBoxLayout>

#include <algorithm>
#include <array>

namespace {
namespace qmr3905 {

namespace pids = kiv::output_counter::idsPanelAO;

// The compact panels' registers of the ranges and output codes.
const int kCompactRanges = kiv::ao::kCompactPanel.rangeRegister;
const int kCompactOutputs = kiv::ao::kCompactPanel.outputRegister;
// A channel-indexed buffer of the register-addressed calls.
using CompactCodes = std::array<int32_t, 32>;

}  // namespace qmr3905
}  // namespace

void CQMR3905::AddControls(QBoxLayout* row, QWidget* parent) {
  using namespace qmr3905;
  row->insertWidget(0, kiv::form::button(pids::kRangeFollow, QStringLiteral("量程跟随AO0"), parent));
  row->insertWidget(1, kiv::form::button(pids::kValueFollow, QStringLiteral("输出值跟随AO0"), parent));
  kiv::onClicked(this, pids::kRangeFollow, [this] { OnBnClickedRangeFollowAO0(); });
  kiv::onClicked(this, pids::kValueFollow, [this] { OnBnClickedValueFollowAO0(); });
}

// Channel 0's range written to channels 1..N-1; their panels show their kept codes in it.
void CQMR3905::OnBnClickedRangeFollowAO0() {
  using namespace qmr3905;
  const int last = Channels() - 1;
  CompactCodes codes{};
  if (!QMR8642K_GetOutPutRangeDA_Addr(Handle(), m_nAddress, kCompactRanges, codes.data(), 0, 0)) {
    Log(QStringLiteral("获取AO量程失败"));
    return;
  }
  std::fill(codes.begin() + 1, codes.begin() + last + 1, codes[0]);
  if (!QMR8642K_SetOutPutRangeDA_Addr(Handle(), m_nAddress, kCompactRanges, codes.data(), 1, last)) {
    Log(QStringLiteral("跟随AO量程失败"));
    return;
  }
  for (int ch = 1; ch < Channels(); ++ch) Panel(ch)->ShowRangeAndCode(uint32_t(codes[0]), Panel(ch)->OutputCode());
}

// Channel 0's output code written to channels 1..N-1; every panel shows it.
void CQMR3905::OnBnClickedValueFollowAO0() {
  using namespace qmr3905;
  const int last = Channels() - 1;
  CompactCodes codes{};
  if (!QMR8642K_GetDeviceDAVal_Addr(Handle(), m_nAddress, kCompactOutputs, codes.data(), 0, 0)) {
    Log(QStringLiteral("获取AO输出值失败"));
    return;
  }
  std::fill(codes.begin() + 1, codes.begin() + last + 1, codes[0]);
  if (!QMR8642K_WriteDeviceDA_Addr(Handle(), m_nAddress, kCompactOutputs, codes.data(), 1, last)) {
    Log(QStringLiteral("写入AO输出值失败"));
    return;
  }
  for (int ch = 0; ch < Channels(); ++ch) Panel(ch)->ShowRangeAndCode(Panel(ch)->RangeCode(), codes[0]);
}
