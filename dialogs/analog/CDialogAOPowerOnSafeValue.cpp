/*
 * Shows, reads and writes the power-on and safe codes of one output channel, converted by the
 * channel's range. TakeRange sets the limits that both display and input conversion depend on, and
 * redraws both values. Reading a value runs through m_Get: Get packs a job, ReadCode performs it
 * and ShowValue stores and shows the result. Writing runs directly in Set, which refuses to start
 * while such a read is under way. The two values share this code and differ by the Kind that
 * PowerOn or Safe returns.
 */
#include "dialogs/analog/CDialogAOPowerOnSafeValue.h"

#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace kiv::ao {
// The numbers stand in the order range, power-on, safe. Any type other than 0x3201 gets the second
// set, so a new device with other registers needs its own branch here.
PowerOnSafeRegisters PowerOnSafeRegistersOf(uint32_t deviceType) {
  if (deviceType == 0x3201) return {200, 541, 547};
  return {986, 856, 921};
}
}  // namespace kiv::ao

namespace {
namespace dialog_ao_power_on_safe_value {

using ChannelBuffer = std::array<int32_t, 60>;

}  // namespace dialog_ao_power_on_safe_value
}  // namespace

// Keeps the range code and raw codes without displaying them, since the controls do not exist yet;
// OnInitDialog does that through TakeRange. m_Get receives the four button ids, the static reader,
// and callbacks for log text and for the result.
CDialogAOPowerOnSafeValue::CDialogAOPowerOnSafeValue(int nAddress, uint32_t nDeviceType, int nChannel,
                                                     std::optional<uint32_t> nRangeCode, CQMR8642K_RS485* pPort,
                                                     const QString& strModel, std::optional<int32_t> nPowerOnRaw,
                                                     std::optional<int32_t> nSafeRaw)
    : m_nDeviceType(nDeviceType), m_nChannel(nChannel), m_nRangeCode(nRangeCode), m_nPowerOnRaw(nPowerOnRaw),
      m_nSafeRaw(nSafeRaw), m_Regs(kiv::ao::PowerOnSafeRegistersOf(nDeviceType)),
      m_Get(this, {IDC_POWERON_GET, IDC_POWERON_SET, IDC_SAFE_GET, IDC_SAFE_SET}, &ReadCode,
            [this](const QString& text) { Log(text); }, [this](const Got& got) { ShowValue(got); }) {
  m_nAddress = nAddress;
  m_pPort = pPort;
  m_strModel = strModel;
  SetContext({nullptr, kiv::LogOf(pPort), nullptr, nullptr});
}

void CDialogAOPowerOnSafeValue::CreateControls(unsigned) {
  auto* pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* group = kiv::makeControl<QGroupBox>(IDC_GROUP, QStringLiteral("AO"), this);
  pageLayout->addWidget(group);
  // Tight margins keep a row near its template's 80 pixels, so 8 rows a column fit the screen.
  auto* columns = new QHBoxLayout(group);
  columns->setContentsMargins(4, 0, 4, 2);
  columns->setSpacing(4);
  struct Part {
    const char* caption;
    int shown, input, get, set, unitShown, unitInput;
  };
  // One entry per box. Each takes two unit labels, one beside the shown value and one beside the
  // input, and TakeRange fills all four from kUnitIds.
  const Part parts[] = {
      {"上电值", IDC_POWERON_SHOWN, IDC_POWERON_INPUT, IDC_POWERON_GET, IDC_POWERON_SET, kUnitIds[0], kUnitIds[1]},
      {"安全值", IDC_SAFE_SHOWN, IDC_SAFE_INPUT, IDC_SAFE_GET, IDC_SAFE_SET, kUnitIds[2], kUnitIds[3]},
  };
  for (const Part& p : parts) {
    auto* box = new QGroupBox(QString::fromUtf8(p.caption), group);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 0, 4, 2);
    grid->setVerticalSpacing(2);
    kiv::form::labelledRow(grid, 0, QStringLiteral("原始值"),
                           {kiv::form::valueEdit(p.shown, box, 50, Qt::AlignRight | Qt::AlignVCenter),
                            kiv::makeControl<QLabel>(p.unitShown, box),
                            kiv::form::button(p.get, QStringLiteral("获取"), box)});
    kiv::form::labelledRow(grid, 1, QStringLiteral("设定值"),
                           {kiv::form::edit(p.input, box, 50, Qt::AlignRight | Qt::AlignVCenter),
                            kiv::makeControl<QLabel>(p.unitInput, box),
                            kiv::form::button(p.set, QStringLiteral("设置"), box)});
    columns->addWidget(box);
  }
  kiv::onClicked(this, IDC_POWERON_GET, [this] { OnBnClickedGetPowerOn(); });
  kiv::onClicked(this, IDC_POWERON_SET, [this] { OnBnClickedSetPowerOn(); });
  kiv::onClicked(this, IDC_SAFE_GET, [this] { OnBnClickedGetSafe(); });
  kiv::onClicked(this, IDC_SAFE_SET, [this] { OnBnClickedSetSafe(); });
}

bool CDialogAOPowerOnSafeValue::OnInitDialog() {
  kiv::setItemText(this, IDC_GROUP, QStringLiteral("AO%1").arg(m_nChannel));
  TakeRange(m_nRangeCode);
  return true;
}

// The codes are stored before TakeRange because it draws both shown texts from them. An empty
// argument replaces the earlier value, so a code that was not read clears its field.
void CDialogAOPowerOnSafeValue::TakeModuleValues(std::optional<uint32_t> rangeCode, std::optional<int32_t> powerOnRaw,
                                                 std::optional<int32_t> safeRaw) {
  m_nPowerOnRaw = powerOnRaw;
  m_nSafeRaw = safeRaw;
  TakeRange(rangeCode);
}

void CDialogAOPowerOnSafeValue::EnableButtons(bool enable) {
  for (int id : {IDC_POWERON_GET, IDC_POWERON_SET, IDC_SAFE_GET, IDC_SAFE_SET}) kiv::enableItem(this, id, enable);
}

// The limits must be set before the texts, as TextOf converts with them. The input edits are left
// alone, so a typed value survives a change of range.
void CDialogAOPowerOnSafeValue::TakeRange(std::optional<uint32_t> rangeCode) {
  m_nRangeCode = rangeCode;
  m_Limits = rangeCode ? kiv::ao::LimitsOf(*rangeCode) : kiv::ao::RangeLimits{};
  for (int id : kUnitIds) kiv::setItemText(this, id, m_Limits.unit);
  kiv::setItemText(this, IDC_POWERON_SHOWN, TextOf(m_nPowerOnRaw));
  kiv::setItemText(this, IDC_SAFE_SHOWN, TextOf(m_nSafeRaw));
}

// Runs in the calling thread, unlike Get, because Set needs the limits straight away. The buffer
// is indexed by channel number, so the reply is in slot m_nChannel, which must be below 60.
void CDialogAOPowerOnSafeValue::ReadRange() {
  using namespace dialog_ao_power_on_safe_value;
  ChannelBuffer buffer{};
  if (!QMR8642K_GetOutPutRangeDA_Addr(Handle(), m_nAddress, m_Regs.range, buffer.data(), m_nChannel, m_nChannel)) {
    Log(QStringLiteral("获取AO量程失败"));
    return;
  }
  TakeRange(uint32_t(buffer[m_nChannel]));
}

// The value of a raw code; the code itself while the range is unknown; nothing for a code not read.
QString CDialogAOPowerOnSafeValue::TextOf(std::optional<int32_t> raw) const {
  // Reading *m_nRangeCode below relies on TakeRange setting it together with m_Limits, so known
  // limits come with a code.
  if (!raw) return {};
  if (!m_Limits.known) return QString::number(*raw);
  return kiv::ao::ValueText(*m_nRangeCode, kiv::ao::ValueOfCode(m_Limits, *raw));
}

CDialogAOPowerOnSafeValue::Kind CDialogAOPowerOnSafeValue::PowerOn() const {
  return {m_Regs.powerOn, IDC_POWERON_SHOWN, IDC_POWERON_INPUT, "上电值"};
}
CDialogAOPowerOnSafeValue::Kind CDialogAOPowerOnSafeValue::Safe() const {
  return {m_Regs.safe, IDC_SAFE_SHOWN, IDC_SAFE_INPUT, "安全值"};
}

// The read runs on a worker; the row's four buttons wait for it.
void CDialogAOPowerOnSafeValue::Get(const Kind& k) {
  // The job carries the handle, address and texts by value, so the worker does not touch the
  // dialog. The register tells the two kinds apart, which works because powerOn and safe differ in
  // both register sets. For channel 2 the text begins with 2通道.
  m_Get.start({Handle(), m_nAddress, m_nChannel, k.reg, k.reg == m_Regs.powerOn,
               QStringLiteral("%1通道").arg(m_nChannel) + QString::fromUtf8(k.name)});
}

// Static, so it can use only the job and the cycle, not the dialog's members or controls. After a
// failed call raw stays empty, which keeps the zeros of the fresh buffer from passing as a code.
CDialogAOPowerOnSafeValue::Got CDialogAOPowerOnSafeValue::ReadCode(const GetJob& job, kiv::WorkerCycle& cycle) {
  using namespace dialog_ao_power_on_safe_value;
  ChannelBuffer buffer{};
  const int ch = job.channel;
  const bool done = job.powerOn ? QMR8642K_GetPowerOnValueDA_Addr(job.handle, job.address, job.reg, buffer.data(), ch, ch)
                                : QMR8642K_GetSafeValueDA_Addr(job.handle, job.address, job.reg, buffer.data(), ch, ch);
  cycle.log(QStringLiteral("获取") + job.what + (done ? QStringLiteral("成功") : QStringLiteral("失败")));
  Got got{job.powerOn, std::nullopt};
  if (done) got.raw = buffer[size_t(ch)];
  return got;
}

void CDialogAOPowerOnSafeValue::ShowValue(const Got& got) {
  // A failed read leaves the kept code and the shown text as they were; its log row was already
  // written by ReadCode.
  if (!got.raw) return;
  const Kind k = got.powerOn ? PowerOn() : Safe();
  (got.powerOn ? m_nPowerOnRaw : m_nSafeRaw) = got.raw;
  kiv::setItemText(this, k.shownId, TextOf(got.raw));
}

// Both values are tested against the range before anything is sent (a non-number is outside it,
// with the range box); a range not known is read first (the safe value's always), and a range
// still unknown takes no value and names no range (a log row only).
void CDialogAOPowerOnSafeValue::Set(const Kind& k, bool readRange) {
  using namespace dialog_ao_power_on_safe_value;
  if (IsReading()) return;
  // If this read fails while older limits are known, the write goes on with those.
  if (readRange || !m_Limits.known) ReadRange();
  const int ch = m_nChannel;
  const QString what = QStringLiteral("%1通道").arg(ch) + QString::fromUtf8(k.name);
  const std::optional<double> v =
      kiv::ParseStoredNumber(kiv::itemText(this, k.inputId), double(m_Limits.min), double(m_Limits.max));
  // An empty raw covers both cases: text that gave no number within the limits, and a number the
  // conversion gives no code for.
  const std::optional<int32_t> raw = v ? kiv::ao::CodeOfValue(m_Limits, *v) : std::nullopt;
  if (!raw) {
    if (m_Limits.known) kiv::RefuseStoredNumber(this, double(m_Limits.min), double(m_Limits.max));
    Log(QStringLiteral("设置失败,") + what + QStringLiteral("无效,请确保数值在量程范围内"));
    return;
  }
  ChannelBuffer buffer{};
  // Only the slot of this channel is filled, and the calls below name ch as both first and last
  // channel, so the zeros in the other slots are not meant for the module.
  buffer[ch] = *raw;
  const bool done = k.reg == m_Regs.powerOn
                        ? QMR8642K_SetPowerOnValueDA_Addr(Handle(), m_nAddress, k.reg, buffer.data(), ch, ch)
                        : QMR8642K_SetSafeValueDA_Addr(Handle(), m_nAddress, k.reg, buffer.data(), ch, ch);
  // Success does not change the kept code or the shown value; those follow what is read from the
  // module.
  Log(QStringLiteral("设置") + what + (done ? QStringLiteral("成功") : QStringLiteral("失败")));
}

void CDialogAOPowerOnSafeValue::OnBnClickedGetPowerOn() { Get(PowerOn()); }
// Converts with the range already held and reads it from the module only while none is known.
void CDialogAOPowerOnSafeValue::OnBnClickedSetPowerOn() { Set(PowerOn(), false); }
void CDialogAOPowerOnSafeValue::OnBnClickedGetSafe() { Get(Safe()); }

// The module's range is read again first and converts the value (a failed read keeps the row's).
void CDialogAOPowerOnSafeValue::OnBnClickedSetSafe() { Set(Safe(), true); }
