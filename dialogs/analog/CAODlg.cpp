#include "dialogs/analog/CAODlg.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAOListDlg.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {
namespace ao_dlg {

using namespace kiv::ao;

// Grid columns of a row: heading (row 0 only) over the control.
struct Heading {
  int id;
  const char* text;
  int column;
  int span;
};
constexpr Heading kHeadings[] = {{2673, "量程", 0, 1},   {2641, "输出值", 1, 3}, {2678, "回读值", 4, 1},
                                 {2623, "上电值", 5, 1}, {2622, "安全值", 6, 1}, {2624, "输出斜率", 7, 1}};
constexpr int kValueW = 44, kRangeW = 56, kSlopeW = 60, kSliderW = 120;  // dialog units
const char* const kWriteFailure = "设置AO输出值失败";

// The range's name; a code the list has no name for shows its limits, or the bare code: never
// the name before.
QString RangeText(uint16_t range) {
  QString name = OutputRangeName(range);
  const RangeLimits limits = LimitsOf(range);
  if (name.isEmpty() && limits.known)
    name = QStringLiteral("%1 ～ %2%3").arg(double(limits.min)).arg(double(limits.max)).arg(limits.unit);
  return name.isEmpty() ? QString::number(range) : name;
}

// The slope's label needs the range's unit; without it the bare code. A code past the labels is
// not a slope.
kiv::ReadText SlopeText(uint16_t range, uint16_t slope) {
  if (slope >= 16) return {};
  const RangeLimits limits = LimitsOf(range);
  return kiv::ReadOf(limits.known ? SlopeLabels(limits.unit)[slope] : QString::number(slope));
}

}  // namespace ao_dlg
}  // namespace

CAODlg::CAODlg(CAOListDlg& list, int nChannel, SAOChannelData* pRecord, kiv::Clock* clock, QWidget* parent)
    : QWidget(parent), m_list(list), m_nChannel(nChannel), m_pRecord(pRecord) {
  using namespace ao_dlg;
  m_pPacer = new SliderPacer(this, [this](int position) {
    if (!WriteCode(position)) {
      RedrawParts(kOutput);  // refused: the slider and the value on the module's output again
      return;
    }
    m_pRecord->wOutput = kiv::ReadOf(uint16_t(position));
  }, clock);
  Build();
  RedrawAll();
}

void CAODlg::Build() {
  using namespace ao_dlg;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = kiv::makeControl<QGroupBox>(IDC_GROUP, QStringLiteral("AO%1").arg(m_nChannel), this);
  outer->addWidget(box);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 2, 6, 2);
  for (const Heading& h : kHeadings)
    if (m_nChannel == 0) grid->addWidget(kiv::makeControl<QLabel>(h.id, QString::fromUtf8(h.text), box), 0, h.column, 1, h.span);
  auto* slider = kiv::makeControl<QSlider>(IDC_SLIDER, Qt::Horizontal, box);
  slider->setMinimumWidth(kiv::dluX(font(), kSliderW));
  slider->setTickPosition(QSlider::TicksBelow);
  const int full = m_pRecord->fFullScale >= 1 ? int(m_pRecord->fFullScale) : kFullScale;
  slider->setRange(0, full);
  slider->setSingleStep(1);
  slider->setTickInterval(1);
  auto* set = kiv::form::button(IDC_SET, QStringLiteral("设置"), box);
  QWidget* cells[] = {kiv::form::valueEdit(IDC_RANGE, box, kRangeW), slider, kiv::form::edit(IDC_VALUE, box, kValueW), set,
                      kiv::form::valueEdit(IDC_READBACK, box, kValueW), kiv::form::valueEdit(IDC_POWER_ON, box, kValueW),
                      kiv::form::valueEdit(IDC_SAFE, box, kValueW), kiv::form::valueEdit(IDC_SLOPE, box, kSlopeW)};
  for (int c = 0; c < int(std::size(cells)); ++c) grid->addWidget(cells[c], 1, c);
  grid->setColumnStretch(1, 1);
  // The slope of this model is neither read nor written.
  if (WithoutSlope(m_list.m_strModel)) kiv::enableItem(this, IDC_SLOPE, false);
  connect(slider, &QSlider::valueChanged, this, [this](int position) { OnHScroll(position); });
  connect(slider, &QSlider::sliderReleased, this, [this] { m_pPacer->flush(); });
  connect(set, &QPushButton::clicked, this, [this] { OnBnClickedSet(); });
}

QSlider* CAODlg::Slider() const { return kiv::itemAs<QSlider>(const_cast<CAODlg*>(this), IDC_SLIDER); }

// A code the module gave, over the range it gave; not read while either is not.
kiv::ReadText CAODlg::Text(const kiv::ReadValue<uint16_t>& code) const {
  using namespace ao_dlg;
  return kiv::Combine([](uint16_t range, uint16_t c) { return CodeText(LimitsOf(range), c, "%.3f"); },
                      m_pRecord->wRange, code);
}

LRESULT CAODlg::onMessage(unsigned msg, WPARAM, LPARAM) {
  if (msg == WM_VALUES_READ) RedrawAll();
  return 0;
}

void CAODlg::RedrawAll() {
  for (int part : {kRangeAndSlope, kReadBack, kOutput, kSafeAndPowerOn}) RedrawParts(part);
}

void CAODlg::RedrawParts(int part) {
  using namespace ao_dlg;
  const SAOChannelData& r = *m_pRecord;
  switch (part) {
    case kRangeAndSlope:
      kiv::ShowRead(this, IDC_RANGE, r.wRange.Map(RangeText));
      kiv::ShowRead(this, IDC_SLOPE, kiv::Combine(SlopeText, r.wRange, r.wSlope));
      return;
    case kReadBack:
      kiv::ShowRead(this, IDC_READBACK, Text(r.wOutput));
      if (r.wOutput && !Slider()->isEnabled()) RedrawParts(kOutput);  // the first output the module gave
      return;
    case kOutput: {
      // The slider moves only from an output the module gave.
      const QSignalBlocker quiet(Slider());
      Slider()->setEnabled(r.wOutput.IsRead());
      if (r.wOutput) Slider()->setValue(r.wOutput.Value());
      kiv::ShowRead(this, IDC_VALUE, Text(r.wOutput));
      return;
    }
    case kSafeAndPowerOn:
      kiv::ShowRead(this, IDC_SAFE, Text(r.wSafe));
      kiv::ShowRead(this, IDC_POWER_ON, Text(r.wPowerOn));
      return;
    default: return;
  }
}

bool CAODlg::WriteCode(int32_t code) {
  using namespace ao_dlg;
  if (QMR8642K_WriteOutPutReg(m_list.Handle(), m_list.m_nAddress, kOutputReg + m_nChannel, code)) return true;
  m_list.Log(QString::fromUtf8(kWriteFailure));
  return false;
}

void CAODlg::OnBnClickedSet() {
  using namespace ao_dlg;
  SAOChannelData& r = *m_pRecord;
  // A text that is not a number never moves the output.
  const std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, IDC_VALUE));
  if (!typed) {
    kiv::ShowRead(this, IDC_VALUE, Text(r.wOutput));
    kiv::RefuseNotANumber(this);
    return;
  }
  const double v = *typed;
  // A range not read, or one the table does not know, has no limits to convert with: nothing is
  // written (nor "nan").
  const RangeLimits limits = r.wRange.Map(LimitsOf).ValueOr(RangeLimits{});
  if (!limits.known || !(v >= limits.min && v <= limits.max)) {
    kiv::ShowRead(this, IDC_VALUE, Text(r.wOutput));
    kiv::appMessageBox(this, QStringLiteral("超出量程范围"));
    return;
  }
  const int32_t code = CodeOfValue(limits, v).value_or(0);
  m_pPacer->cancel();
  if (!WriteCode(code)) {
    kiv::ShowRead(this, IDC_VALUE, Text(r.wOutput));  // refused: the module's output again
    return;
  }
  r.wOutput = kiv::ReadOf(uint16_t(code));
  const QSignalBlocker quiet(Slider());
  Slider()->setEnabled(true);
  Slider()->setValue(code);
}

void CAODlg::OnHScroll(int position) {
  kiv::ShowRead(this, IDC_VALUE, Text(kiv::ReadOf(uint16_t(position))));
  m_pPacer->step(position);
}

void CAODlg::FlushSlider() { m_pPacer->flush(); }
