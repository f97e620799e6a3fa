/*
 * Operates one analog output channel through a range list, a value edit and a slider. The
 * DaPanelModel chosen at construction supplies registers and texts and decides whether the slider
 * counts codes or scaled values. m_nRangeCode and m_nOutputCode hold the last known module state;
 * ShowRange and ShowValueFromCode draw from them, in that order, because the value needs the
 * range's limits. Slider moves reach the module through m_pPacer, while typed values are written
 * at once by WriteTyped. Programmatic slider moves block signals so that showing a value does not
 * write it back.
 */
#include "dialogs/analog/CDialogDA.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace kiv::ao {

// Slider positions here are values times kPositionScale, and text has a fixed format whatever the
// range. A range change leaves the value text alone, and a write is not read back.
const DaPanelModel kFullPanel = {
    .templateId = CDialogDA::IDD,
    .rangeRegister = 200,
    .outputRegister = 0,
    .sliderByCode = false,
    .formatByRange = false,
    .readBackAfterWrite = false,
    .valueFromCodeOnRangeChange = false,
    .enterTip = "按回车键生效",
    .rangeReadFailure = "获取AO输出量程失败",
    .rangeSetFailure = "设置输出模式失败",
    .typedWriteFailure = "设置AO输出值失败",
};

// Slider positions here are the output codes themselves. The value text follows the range, is
// worked out again after a range change, and is refreshed from the module after a typed write.
const DaPanelModel kCompactPanel = {
    .templateId = 265,
    .rangeRegister = 986,
    .outputRegister = 791,
    .sliderByCode = true,
    .formatByRange = true,
    .readBackAfterWrite = true,
    .valueFromCodeOnRangeChange = true,
    .enterTip = "可按回车键执行写入",
    .rangeReadFailure = "获取AO量程失败",
    .rangeSetFailure = "设置AO输出模式失败",
    .typedWriteFailure = "写入AO输出值失败",
};

}  // namespace kiv::ao

namespace {
namespace dialog_da {

using namespace kiv::ao;

const char* const kValueReadFailure = "获取AO输出值失败";
const char* const kSliderWriteFailure = "设置AO输出值失败";

// The list is built on the first call and then reused. Each entry pairs the text shown in the
// combo with the code written to the range register.
const std::vector<RangeEntry>& FullPanelRanges() {
  static const std::vector<RangeEntry> ranges = {{"0 ～ 5V", 13}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}};
  return ranges;
}

// One channel's value in a channel-indexed buffer, as the register-addressed calls take it.
using ChannelBuffer = std::array<int32_t, 32>;

}  // namespace dialog_da
}  // namespace

CDialogDA::CDialogDA(int nAddress, int nPageValue, CQMR8642K_RS485* pPort, int nChannel, const QString& strModel)
    : CDialogDA(kiv::ao::kFullPanel, dialog_da::FullPanelRanges(), nAddress, nPageValue, pPort, nChannel, strModel,
                kiv::ao::kFullScale) {}

// A full scale of zero or less falls back to kFullScale, so the conversions and the slider range
// get a positive number.
CDialogDA::CDialogDA(const kiv::ao::DaPanelModel& model, std::vector<kiv::ao::RangeEntry> ranges, int nAddress,
                     int nPageValue, CQMR8642K_RS485* pPort, int nChannel, const QString& strModel, int nFullScale)
    : m_Model(model), m_Ranges(std::move(ranges)), m_nChannel(nChannel), m_nPageValue(nPageValue),
      m_nFullScale(nFullScale > 0 ? nFullScale : kiv::ao::kFullScale) {
  using namespace dialog_da;
  m_nAddress = nAddress;
  m_pPort = pPort;
  m_strModel = strModel;
  SetContext({nullptr, kiv::LogOf(pPort), nullptr, nullptr});
  // The callback works with the limits in force when the pacer calls it, not those at the time of
  // the slider step. The kept code changes only after a successful write. WriteCode logs its own
  // failure, so the extra log row is for a position that gives no code.
  m_pPacer = new SliderPacer(this, [this](int position) {
    const std::optional<int32_t> code =
        m_Model.sliderByCode ? std::optional<int32_t>(position) : CodeOfValue(m_Limits, ValueOfPosition(position), m_nFullScale);
    if (code && WriteCode(*code, kSliderWriteFailure)) m_nOutputCode = *code;
    if (!code) Log(QString::fromUtf8(kSliderWriteFailure));
  });
}

void CDialogDA::CreateControls(unsigned) {
  const QFont f = font();
  auto* pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* group = kiv::makeControl<QGroupBox>(IDC_GROUP, QStringLiteral("AO"), this);
  pageLayout->addWidget(group);
  auto* grid = new QGridLayout(group);

  auto* range = kiv::makeControl<QComboBox>(IDC_RANGE, group);
  range->setFixedWidth(kiv::dluX(f, 70));
  auto* value = kiv::form::edit(IDC_VALUE, group, 50, Qt::AlignRight | Qt::AlignVCenter);
  auto* unit = kiv::makeControl<QLabel>(IDC_UNIT, group);
  unit->setMinimumWidth(kiv::dluX(f, 14));
  auto* set = kiv::form::button(IDC_SET, QStringLiteral("设置"), group);
  kiv::form::labelledRow(grid, 0, QStringLiteral("量程"), {range});
  kiv::form::labelledRow(grid, 1, QStringLiteral("输出值"), {value, unit, set});

  auto* slider = kiv::makeControl<QSlider>(IDC_SLIDER, Qt::Horizontal, group);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setMinimumWidth(kiv::dluX(f, 150));
  grid->addWidget(slider, 2, 0, 1, 5);
  auto* labels = new QHBoxLayout;
  for (int id : {IDC_LABEL_MIN, IDC_LABEL_MID, IDC_LABEL_MAX}) {
    labels->addWidget(kiv::makeControl<QLabel>(id, group));
    if (id != IDC_LABEL_MAX) labels->addStretch(1);
  }
  grid->addLayout(labels, 3, 0, 1, 5);
  grid->setColumnStretch(4, 1);  // a wider panel widens the slider, not the button

  // QComboBox emits activated for a choice by the user, not for a selection set by code, so
  // ShowRange can select an entry without writing a range to the module.
  connect(range, &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
  // Unlike activated, valueChanged also fires when code moves the slider, which is why MoveSlider
  // and SetUpSlider block signals.
  connect(slider, &QSlider::valueChanged, this, [this](int position) { OnHScroll(position); });
  // Releasing the handle flushes the pacer, so the final position need not wait for its turn.
  connect(slider, &QSlider::sliderReleased, this, [this] { m_pPacer->flush(); });
  connect(set, &QPushButton::clicked, this, [this] { OnBnClickedSet(); });
  kiv::onEnterKey(value, [this] { OnEnterValue(); });
}

bool CDialogDA::OnInitDialog() {
  using namespace dialog_da;
  // The platform's initialisation only: the port came from the page.
  kiv::setItemText(this, IDC_GROUP, QStringLiteral("AO%1").arg(m_nChannel));
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  m_ToolTip.AddTool(kiv::item(this, IDC_VALUE), QString::fromUtf8(m_Model.enterTip));
  QComboBox* range = kiv::comboItem(this, IDC_RANGE);
  // The entries are added in the order of m_Ranges, since ShowRange and OnCbnSelchangeRange use
  // the combo row as an index into it.
  for (const RangeEntry& e : m_Ranges) kiv::addComboItem(range, QString::fromUtf8(e.name), e.code);
  kiv::setComboSelection(range, -1);
  SetUpSlider();
  return true;
}

bool CDialogDA::DestroyWindow() {
  // Must come before the base class takes the window down, so a pending slider step is dealt with
  // while the dialog still stands.
  m_pPacer->flush();
  return CBaseDlgClass::DestroyWindow();
}

QSlider* CDialogDA::Slider() const { return kiv::itemAs<QSlider>(const_cast<CDialogDA*>(this), IDC_SLIDER); }

QString CDialogDA::Format(double v) const {
  using namespace dialog_da;
  return m_Model.formatByRange ? ValueText(m_nRangeCode.value_or(0), v) : Fixed3(v);
}

// A range with a negative minimum is shifted to start at position 0: with a minimum of -10, the
// value 2.5 sits at 12.5 * kPositionScale. Other ranges are not shifted, so 4 in a range of 4 to
// 20 sits at 4 * kPositionScale. A code slider goes to 0 when the value gives no code.
int CDialogDA::PositionOf(double v) const {
  using namespace dialog_da;
  if (m_Model.sliderByCode) return CodeOfValue(m_Limits, v, m_nFullScale).value_or(0);
  const double from = m_Limits.min < 0 ? m_Limits.min : 0;
  return int(std::lround((v - from) * kPositionScale));
}

// The inverse of PositionOf; both must use the same shift, or a slider step would show and write a
// different value than the one it stands for.
double CDialogDA::ValueOfPosition(int position) const {
  using namespace dialog_da;
  if (m_Model.sliderByCode) return ValueOfCode(m_Limits, position, m_nFullScale);
  return double(position) / kPositionScale + (m_Limits.min < 0 ? m_Limits.min : 0);
}

// Without the blocker the move would reach OnHScroll, which rewrites the edit and starts a paced
// write. The position is read back because QSlider clamps it to its range.
void CDialogDA::MoveSlider(int position) {
  const QSignalBlocker quiet(Slider());
  Slider()->setValue(position);
  m_nLastPosition = Slider()->value();
}

void CDialogDA::SetUpSlider() {
  QSlider* slider = Slider();
  // Changing the range can clamp the current position and emit valueChanged, which would end in a
  // write to the module.
  const QSignalBlocker quiet(slider);
  if (m_Model.sliderByCode) {
    slider->setRange(0, m_nFullScale);
    slider->setSingleStep(1);
    slider->setTickInterval(1);
    return;
  }
  // Limits of -10 and 10 become 0 to 20 before scaling, while 4 to 20 stays as it is. This is the
  // same shift as in PositionOf.
  const double lo = m_Limits.min < 0 ? 0 : m_Limits.min, hi = m_Limits.min < 0 ? m_Limits.max - m_Limits.min : m_Limits.max;
  slider->setRange(int(std::lround(lo * kPositionScale)), int(std::lround(hi * kPositionScale)));
  slider->setSingleStep(488);
  slider->setTickInterval(kPositionScale);  // a tick at every whole unit
}

// Selects the current range's entry, takes its limits and unit, relabels, sets the slider up. A
// range not read, or one the panel's table has no entry for, selects no entry and shows no unit or
// label (not the limits of a range shown before).
void CDialogDA::ShowRange() {
  using namespace dialog_da;
  int row = -1;
  for (int i = 0; i < int(m_Ranges.size()); ++i)
    if (m_nRangeCode && m_Ranges[i].code == *m_nRangeCode) row = i;
  kiv::setComboSelection(kiv::comboItem(this, IDC_RANGE), row);
  // Dereferencing is fine here because row is set only when m_nRangeCode holds a value.
  m_Limits = row >= 0 ? LimitsOf(*m_nRangeCode) : RangeLimits{};
  kiv::setItemText(this, IDC_UNIT, m_Limits.unit);
  // Limits of 4 and 20 give the labels 4.0, 12.0 and 20.0, each followed by the unit.
  auto label = [&](double v) { return m_Limits.known ? QString::asprintf("%.1f", v) + m_Limits.unit : QString(); };
  kiv::setItemText(this, IDC_LABEL_MIN, label(m_Limits.min));
  kiv::setItemText(this, IDC_LABEL_MAX, label(m_Limits.max));
  kiv::setItemText(this, IDC_LABEL_MID, label((double(m_Limits.min) + m_Limits.max) / 2));
  SetUpSlider();
}

// The kept code: its value in the edit (the code itself while the range is unknown), the slider to
// it; a code never read shows nothing and turns the slider off.
void CDialogDA::ShowValueFromCode() {
  using namespace dialog_da;
  Slider()->setEnabled(m_nOutputCode.has_value());
  if (!m_nOutputCode) {
    kiv::setItemText(this, IDC_VALUE, QString());
    return;
  }
  const int32_t code = *m_nOutputCode;
  const double v = ValueOfCode(m_Limits, code, m_nFullScale);
  kiv::setItemText(this, IDC_VALUE, m_Limits.known ? Format(v) : QString::number(code));
  // A code slider takes the code directly, which avoids a rounding trip through the value.
  MoveSlider(m_Model.sliderByCode ? code : PositionOf(v));
}

// The code goes into the slot with the channel's own number, so the channel must be below 32.
// m_nOutputCode is left to the callers, who set it only when this returns true.
bool CDialogDA::WriteCode(int32_t code, const char* failure) {
  using namespace dialog_da;
  ChannelBuffer buffer{};
  buffer[m_nChannel] = code;
  if (QMR8642K_WriteDeviceDA_Addr(Handle(), m_nAddress, m_Model.outputRegister, buffer.data(), m_nChannel,
                                  m_nChannel))
    return true;
  Log(QString::fromUtf8(failure));
  return false;
}

// Stores the code without drawing it; the caller follows with ShowValueFromCode. A failure leaves
// the earlier code in place.
bool CDialogDA::ReadCode() {
  using namespace dialog_da;
  ChannelBuffer buffer{};
  if (!QMR8642K_GetDeviceDAVal_Addr(Handle(), m_nAddress, m_Model.outputRegister, buffer.data(), m_nChannel,
                                    m_nChannel)) {
    Log(QString::fromUtf8(kValueReadFailure));
    return false;
  }
  m_nOutputCode = buffer[m_nChannel];
  return true;
}

// Redraws the range on success, unlike ReadCode, so the limits are up to date when it returns.
// After a failure the earlier range and limits stay.
bool CDialogDA::ReadRange() {
  using namespace dialog_da;
  ChannelBuffer buffer{};
  if (!QMR8642K_GetOutPutRangeDA_Addr(Handle(), m_nAddress, m_Model.rangeRegister, buffer.data(), m_nChannel,
                                      m_nChannel)) {
    Log(QString::fromUtf8(m_Model.rangeReadFailure));
    return false;
  }
  m_nRangeCode = uint32_t(buffer[m_nChannel]);
  ShowRange();
  return true;
}

void CDialogDA::ReadRangeAndValue() { ShowChannelRead(ReadChannel(m_Model, Handle(), m_nAddress, m_nChannel)); }

// Static and free of controls and logging, so it can run away from the UI thread; ShowChannelRead
// then applies the result. The buffer still holds the range reply during the second call, but a
// code is taken from it only if that call succeeds.
CDialogDA::ChannelRead CDialogDA::ReadChannel(const kiv::ao::DaPanelModel& model, int32_t hDevice, int address,
                                              int channel) {
  using namespace dialog_da;
  ChannelRead read;
  ChannelBuffer buffer{};
  if (QMR8642K_GetOutPutRangeDA_Addr(hDevice, address, model.rangeRegister, buffer.data(), channel, channel))
    read.range = uint32_t(buffer[channel]);
  if (QMR8642K_GetDeviceDAVal_Addr(hDevice, address, model.outputRegister, buffer.data(), channel, channel))
    read.code = buffer[channel];
  return read;
}

QStringList CDialogDA::Failures(const kiv::ao::DaPanelModel& model, const ChannelRead& read) {
  using namespace dialog_da;
  QStringList failures;
  if (!read.range) failures << QString::fromUtf8(model.rangeReadFailure);
  if (!read.code) failures << QString::fromUtf8(kValueReadFailure);
  return failures;
}

// A part that was not read keeps its earlier value, so one failed call does not clear the other
// half. Both parts are redrawn in any case.
void CDialogDA::ShowChannelRead(const ChannelRead& read, bool logFailures) {
  if (logFailures)
    for (const QString& f : Failures(m_Model, read)) Log(f);
  if (read.range) m_nRangeCode = *read.range;
  ShowRange();
  if (read.code) m_nOutputCode = *read.code;
  ShowValueFromCode();
}

// Replaces both values even when they are empty, unlike ShowChannelRead: an empty code here clears
// the edit and disables the slider.
void CDialogDA::ShowRangeAndCode(std::optional<uint32_t> rangeCode, std::optional<int32_t> outputCode) {
  m_nRangeCode = rangeCode;
  m_nOutputCode = outputCode;
  ShowRange();
  ShowValueFromCode();
}

void CDialogDA::ShowOutputCode(int32_t outputCode) {
  m_nOutputCode = outputCode;
  ShowValueFromCode();
}

// Shows a text without touching m_nOutputCode, so the next ShowValueFromCode replaces it. A text
// that is not a number leaves the slider where it is.
void CDialogDA::ShowOutputValue(const QString& text) {
  kiv::setItemText(this, IDC_VALUE, text);
  if (const auto v = kiv::TypedNumber(text)) MoveSlider(PositionOf(*v));
}

// The output is not rewritten: the module keeps its code in the new range. A refused range puts
// the list back on the module's.
void CDialogDA::OnCbnSelchangeRange() {
  using namespace dialog_da;
  const int row = kiv::comboSelection(kiv::comboItem(this, IDC_RANGE));
  if (row < 0 || row >= int(m_Ranges.size())) return;
  ChannelBuffer buffer{};
  buffer[m_nChannel] = int32_t(m_Ranges[row].code);
  if (!QMR8642K_SetOutPutRangeDA_Addr(Handle(), m_nAddress, m_Model.rangeRegister, buffer.data(), m_nChannel,
                                      m_nChannel)) {
    Log(QString::fromUtf8(m_Model.rangeSetFailure));
    ShowRange();
    return;
  }
  // Taken over only after the module accepted the range, so ShowRange on the failure path above
  // still finds the old one.
  m_nRangeCode = m_Ranges[row].code;
  ShowRange();
  if (m_Model.valueFromCodeOnRangeChange) ShowValueFromCode();
}

// Every step shows its value at once (without a range: the code of a code slider, else nothing);
// the writes are paced.
void CDialogDA::OnHScroll(int position) {
  m_nLastPosition = position;
  const QString text = m_Limits.known       ? Format(ValueOfPosition(position))
                       : m_Model.sliderByCode ? QString::number(position)
                                              : QString();
  kiv::setItemText(this, IDC_VALUE, text);
  m_pPacer->step(position);
}

void CDialogDA::OnEnterValue() { WriteTyped(); }
void CDialogDA::OnBnClickedSet() { WriteTyped(); }

// The typed value, clamped to the range, moves the slider and is written. A range not known yet
// is read first; without one nothing is converted or written and the typed text stays.
void CDialogDA::WriteTyped() {
  using namespace dialog_da;
  std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, IDC_VALUE));
  if (!typed) {
    kiv::RefuseNotANumber(this);
    return;
  }
  // A failed read logs its own row, and the check below adds the write failure. If the read works
  // but the panel has no entry for the range, only the second row appears.
  if (!m_Limits.known) ReadRange();
  if (!m_Limits.known) {
    Log(QString::fromUtf8(m_Model.typedWriteFailure));
    return;
  }
  double v = *typed;
  // In a range of 4 to 20, a typed 25 becomes 20 and the edit is rewritten to show it. A value
  // within the limits keeps the text as typed.
  if (v > m_Limits.max || v < m_Limits.min) {
    v = v > m_Limits.max ? m_Limits.max : m_Limits.min;
    kiv::setItemText(this, IDC_VALUE, Format(v));
  }
  const std::optional<int32_t> code = CodeOfValue(m_Limits, v, m_nFullScale);
  if (!code) return;
  // Drops a slider step still waiting in the pacer, which would otherwise be written later and
  // replace the typed value.
  m_pPacer->cancel();
  MoveSlider(PositionOf(v));
  if (!WriteCode(*code, m_Model.typedWriteFailure)) return;
  m_nOutputCode = *code;
  // ShowValueFromCode disables the slider while no code is known; after this write there is one.
  Slider()->setEnabled(true);
  // The edit and slider then show the code the module reports, which may differ from the typed
  // number by rounding. If the read fails, the typed value stays on show.
  if (m_Model.readBackAfterWrite && ReadCode()) ShowValueFromCode();
}
