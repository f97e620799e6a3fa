/*
 * Calibrates a channel in two steps that meet in m_Measured. A Set button stores the typed
 * temperature, drops the point's old measurement and starts a one-shot worker read; OnRead later
 * converts the raw code by the range in the channel's record and keeps it. Calibrate then fits a
 * straight line through the two pairs and writes its slope and offset to the module. The records
 * and both temperature arrays belong to the caller and are changed in place, so what is set here
 * remains after the dialog closes.
 */
#include "pages/analog_in_1/CQMR3444_TwoPoint.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIFloatList.h"
#include "pages/analog_in_1/ThermocoupleModels.h"
#include "pages/base/AnalogRange.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace qmr3444_two_point {

using namespace kiv::analog_in_1;

constexpr int kEditW = 44;  // dialog units
constexpr int kColumns = 4;  // channel groups per row

// Works from the snapshot alone and touches no dialog member, so it can run on the worker. The
// call fetches all eight channels and the wanted one is picked out; the zeroed array keeps that
// pick defined even when the call fails.
STwoPointResult ReadPoint(const STwoPointRead& s, kiv::WorkerCycle&) {
  std::array<int32_t, kTcChannels> raw{};
  const int32_t read = QMR8642K_ReadDeviceAD(s.handle, s.address, raw.data(), 0, kTcChannels - 1);
  return {.channel = s.channel, .point = s.point, .raw = kiv::FromCall(read, raw[size_t(s.channel)])};
}

}  // namespace qmr3444_two_point
}  // namespace

// The records and both temperature arrays are held by reference or pointer, so they must outlive
// the dialog. The controls have to exist before the loop that fills the edits.
CQMR3444_TwoPoint::CQMR3444_TwoPoint(CQMR8642K_RS485* pPort, int nAddress,
                                     std::array<SAnalogChannelParam, kChannels>& records, Temps& first,
                                     Temps& second, kiv::Clock& clock, QWidget* parent)
    : QDialog(parent), m_pPort(pPort), m_nAddress(nAddress), m_Records(records), m_pTemps{&first, &second} {
  using namespace qmr3444_two_point;
  m_pReader = std::make_unique<kiv::PageWorker<STwoPointRead, STwoPointResult>>(this, kiv::WorkerMode::Once,
                                                                                ReadPoint, clock);
  m_pReader->onRow([this](const STwoPointResult& r) { OnRead(r); });
  CreateControls();
  for (int c = 0; c < kChannels; ++c) {
    // The edit shows two decimals, and Set stores what the edit shows: a held 36.126 appears as
    // 36.13 and becomes 36.13 once Set is pressed, even if nobody typed.
    kiv::setItemText(this, kT1Edit[c], QString::asprintf("%.2f", double(first[size_t(c)])));
    kiv::setItemText(this, kT2Edit[c], QString::asprintf("%.2f", double(second[size_t(c)])));
  }
}

// The row callback captures this, so the worker is stopped before the members it writes to are
// destroyed.
CQMR3444_TwoPoint::~CQMR3444_TwoPoint() { m_pReader->stop(); }

void CQMR3444_TwoPoint::CreateControls() {
  using namespace qmr3444_two_point;
  setWindowTitle(QStringLiteral("两点式校准"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* grid = new QGridLayout(this);
  for (int c = 0; c < kChannels; ++c) {
    auto* group = new QGroupBox(QStringLiteral("AI%1").arg(c), this);
    auto* rows = new QGridLayout(group);
    kiv::form::labelledRow(rows, 0, QStringLiteral("温度1"),
                           {kiv::form::edit(kT1Edit[c], group, kEditW),
                            kiv::form::button(kSet1[c], QStringLiteral("设置"), group)});
    kiv::form::labelledRow(rows, 1, QStringLiteral("温度2"),
                           {kiv::form::edit(kT2Edit[c], group, kEditW),
                            kiv::form::button(kSet2[c], QStringLiteral("设置"), group)});
    rows->addWidget(kiv::form::button(kCalibrate[c], QStringLiteral("校准"), group), 2, 1, 1, 2);
    // Four groups to a row: channel 5 lands in row 1, column 1.
    grid->addWidget(group, c / kColumns, c % kColumns);
    // The channel is captured by value because the handlers run long after the loop variable is
    // gone.
    kiv::onClicked(this, kSet1[c], [this, c] { OnBnClickedSetPoint(c, 0); });
    kiv::onClicked(this, kSet2[c], [this, c] { OnBnClickedSetPoint(c, 1); });
    kiv::onClicked(this, kCalibrate[c], [this, c] { OnBnClickedCalibrate(c); });
  }
}

bool CQMR3444_TwoPoint::IsReading() const { return m_pReader->isRunning(); }

void CQMR3444_TwoPoint::Log(const QString& text) const {
  using namespace qmr3444_two_point;
  kiv::LogThroughPort(m_pPort, QString::fromUtf8(kCalibrationModel), m_nAddress, text);
}

void CQMR3444_TwoPoint::EnableChannel(int nChannel, bool enable) {
  // The channel's three buttons go together, so Calibrate cannot be pressed while one of its
  // points is still being read.
  for (int id : {kSet1[nChannel], kSet2[nChannel], kCalibrate[nChannel]}) kiv::enableItem(this, id, enable);
}

// A temperature that is no number (or past a single float) is refused with the range box: the
// point keeps its temperature and its measurement, and nothing is read.
void CQMR3444_TwoPoint::OnBnClickedSetPoint(int nChannel, int nPoint) {
  const int edit = nPoint ? kT2Edit[nChannel] : kT1Edit[nChannel];
  const std::optional<float> temperature = kiv::analog::CheckStoredFloat(this, kiv::itemText(this, edit));
  if (!temperature) return;
  (*m_pTemps[size_t(nPoint)])[size_t(nChannel)] = *temperature;
  // The old measurement belonged to the previous temperature. Clearing it before the read keeps a
  // failed read from leaving a stale pair that Calibrate would accept.
  m_Measured[size_t(nPoint)][size_t(nChannel)] = {};
  EnableChannel(nChannel, false);
  m_pReader->start({.handle = m_pPort ? m_pPort->m_hDevice : -1, .address = m_nAddress, .channel = nChannel,
                    .point = nPoint});
}

void CQMR3444_TwoPoint::OnRead(const kiv::analog_in_1::STwoPointResult& r) {
  // Comes before the checks on the result, so the channel is unlocked after a failed read too.
  EnableChannel(r.channel, true);
  // A failed read leaves the point unmeasured: Calibrate refuses the channel.
  if (!r.raw) Log(QStringLiteral("读取AD模拟量输入值失败"));
  // The range is taken from the record when the result arrives, not when Set was pressed.
  const SAnalogChannelParam& record = m_Records[size_t(r.channel)];
  // The value in the channel's range; none while the page has no range the module gave.
  const auto range = kiv::known::Is<&SAnalogChannelParam::wRange>(record) ? kiv::ReadOf(uint32_t(record.wRange))
                                                                           : kiv::ReadValue<uint32_t>();
  // Gives a value when both the raw code and the range are known. An empty text from
  // FormatRangeValue marks a code it could not convert, and its number is then dropped.
  m_Measured[size_t(r.point)][size_t(r.channel)] = kiv::Combine(
      [](int32_t raw, uint32_t code) -> kiv::ReadValue<float> {
        QString text;
        const float value = FormatRangeValue(code, unsigned(raw), text);
        return text.isEmpty() ? kiv::ReadValue<float>() : kiv::ReadOf(value);  // a code no row converts
      },
      r.raw, range);
}

void CQMR3444_TwoPoint::OnBnClickedCalibrate(int nChannel) {
  using namespace qmr3444_two_point;
  const size_t c = size_t(nChannel);
  const kiv::ReadValue<float>&p1 = m_Measured[0][c], &p2 = m_Measured[1][c];
  if (!p1 || !p2) {
    kiv::messageBox(this, QStringLiteral("请先在温度1和温度2处设置并读取测量值。"), QStringLiteral("Kiv"),
                    kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return;
  }
  const float m1 = p1.Value(), m2 = p2.Value();
  // Equal measurements would make the divisor of the slope zero.
  if (m1 == m2) {
    kiv::messageBox(this, QStringLiteral("两点的测量值相同，无法校准。"), QStringLiteral("Kiv"),
                    kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return;
  }
  const float t1 = (*m_pTemps[0])[c], t2 = (*m_pTemps[1])[c];
  // Solves t = k * m + b. With 10 measured at 0 degrees and 90 measured at 100 degrees, k = 100 /
  // 80 = 1.25 and b = 100 - 112.5 = -12.5; the first point checks, as 1.25 * 10 - 12.5 = 0.
  const float k = (t2 - t1) / (m2 - m1);
  const float b = t2 - k * m2;
  const int32_t h = m_pPort ? m_pPort->m_hDevice : -1;
  // A channel takes four registers, two for K and then two for B, so channel 3 has K at offset 12
  // and B at offset 14. The record takes a factor after its own write succeeded, which keeps it in
  // step with the module.
  if (!QMR8642K_WriteMultiRegsFloat32(h, m_nAddress, tc::kKBRegister + 4 * nChannel, 1, &k)) {
    Log(QStringLiteral("K值校准失败"));
    return;
  }
  kiv::known::Take<&SAnalogChannelParam::fK>(m_Records[c], k);  // the module's K even when B is refused
  if (!QMR8642K_WriteMultiRegsFloat32(h, m_nAddress, tc::kKBRegister + 2 + 4 * nChannel, 1, &b)) {
    Log(QStringLiteral("B值校准失败"));
    return;
  }
  kiv::known::Take<&SAnalogChannelParam::fB>(m_Records[c], b);
}
