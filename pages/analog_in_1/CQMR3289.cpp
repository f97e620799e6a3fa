#include "pages/analog_in_1/CQMR3289.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>

#include <algorithm>

namespace {
namespace qmr3289 {

using namespace kiv::analog_in_1;

constexpr int kUnitIds[] = {1355, 1356, 1357, 1358, 1367, 1368, 1369, 1370};
constexpr int kDifferentialChannels = 4;
constexpr int kWriteGapMs = 50;  // between the follow pass's writes

QString UnitOf(int32_t code) {
  float min = 0, max = 0;
  QString unit;
  GetRangeLimits(uint32_t(code), min, max, unit);
  return unit;
}

// Channel 0's range to every channel in turn, with a pause after each write.
SFollowResult WriteEveryChannel(const SFollowJob& job, kiv::WorkerCycle& cycle) {
  SFollowResult r;
  for (int c = 0; c < 8; ++c) {
    r.taken[size_t(c)] = kiv::FromCall(QMR8642K_SetModeAD(job.handle, job.address, job.code, c), job.code);
    if (!cycle.pause(kWriteGapMs)) break;
  }
  return r;
}

}  // namespace qmr3289
}  // namespace

CQMR3289::CQMR3289(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CTimerAIPage(kiv::analog_in_1::kModel3289, row, nComPort, nAddress) {}

CQMR3289::~CQMR3289() = default;

bool CQMR3289::IsFollowing() const { return m_pFollower && m_pFollower->isRunning(); }

void CQMR3289::CreateControls(unsigned nIDTemplate) {
  using namespace qmr3289;
  CTimerAIPage::CreateControls(nIDTemplate);
  const STimerIds& id = m_Model.ids;
  kiv::onClicked(this, id.follow, [this] { OnBnClickedFollowChannel0(); });
  kiv::onClicked(this, id.setGrounding, [this] { OnBnClickedSetGrounding(); });
  connect(kiv::comboItem(this, id.grounding), &QComboBox::activated, this, [this] { OnCbnSelchangeGrounding(); });
  for (size_t c = 0; c < m_Model.checkIds.size(); ++c)
    kiv::onClicked(this, m_Model.checkIds[c], [this, c] { OnBnClickedChannel(int(c)); });
}

void CQMR3289::AddBlockColumns(int, std::vector<kiv::form::Column>& columns) {
  using namespace qmr3289;
  columns.push_back({.heading = "单位", .kind = kiv::form::Kind::Label, .ids = kUnitIds, .text = "V"});
}

void CQMR3289::BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) { BuildWaveFrame(outer, column); }

// ---- ranges and grounding ----

// Worker thread: the grounding mode, then each channel's range. An unread grounding mode lays the
// page out differential with no selection and "设置" off until one is chosen.
kiv::FirstReadsShow CQMR3289::ReadRanges(int32_t h, int address, const kiv::analog_in_1::STimerVariant* variant,
                                         int channels, kiv::WorkerCycle& cycle) {
  const kiv::ReadValue<int32_t> ground = ReadGrounding(h, address);
  kiv::FirstReadsShow ranges = RereadRanges(h, address, variant, channels, cycle);
  return [this, ground, ranges] {
    m_GroundHeld = ground;
    ShowHeldGrounding();
    if (!ground) Log(QStringLiteral("读取接地方式失败"));
    ranges();
  };
}

kiv::ReadValue<int32_t> CQMR3289::ReadGrounding(int32_t h, int address) {
  int32_t ground = 0;
  return kiv::FromCall(QMR8642K_GetGroundingAD(h, address, &ground, 0), ground);
}

// The page on the mode the module holds; while it is not known the combo shows none, the ranges
// are the differential ones and nothing can be set until a mode is chosen.
void CQMR3289::ShowHeldGrounding() {
  m_nGroundMode = m_GroundHeld.ValueOr(0);
  kiv::ShowRead(this, m_Model.ids.grounding, m_GroundHeld.Map([](int32_t mode) { return mode ? 1 : 0; }));
  kiv::enableItem(this, m_Model.ids.setGrounding, m_GroundHeld.IsRead());
  FillRangeCombos();
}

// A grounding mode the opening could not read is asked again at the next good read.
CTimerAIPage::SideReread CQMR3289::SideBlocksReread() {
  if (m_GroundHeld) return {};
  const int32_t h = Handle();
  const int address = m_nAddress;
  return [this, h, address]() -> std::function<void(QStringList&)> {
    const kiv::ReadValue<int32_t> ground = ReadGrounding(h, address);
    return [this, ground](QStringList& failures) {
      if (!ground) {
        failures << QStringLiteral("读取接地方式失败");
        return;
      }
      m_GroundHeld = ground;
      ShowHeldGrounding();
      ShowUnits();
      WaveRangeStep();
    };
  };
}

// Worker thread: each channel's range; a code not read keeps one read before, else leaves its
// combo without a selection.
kiv::FirstReadsShow CQMR3289::RereadRanges(int32_t h, int address, const kiv::analog_in_1::STimerVariant*, int,
                                           kiv::WorkerCycle& cycle) {
  std::vector<kiv::ReadValue<int32_t>> codes(static_cast<size_t>(GridChannels()));
  for (int c = 0; c < GridChannels() && !cycle.stopping(); ++c) {
    int32_t code = 0;
    codes[size_t(c)] = kiv::FromCall(QMR8642K_GetModeAD(h, address, &code, c), code);
  }
  return [this, codes] {
    for (int c = 0; c < GridChannels(); ++c) {
      TakeRange(c, codes[size_t(c)]);
      ShowHeldRange(c);
    }
    ShowUnits();
  };
}

void CQMR3289::AfterRangesKnown() { WaveRangeStep(); }

// Each combo selects the range its channel holds when the mode offers it (none otherwise); the
// unit labels stay shown in both modes.
void CQMR3289::FillRangeCombos() {
  using namespace qmr3289;
  const size_t n = m_nGroundMode ? m_Model.table.size() : size_t(kiv::analog_in_1::kDifferentialRanges);
  const auto offered = m_Model.table.first(n);
  for (int c = 0; c < int(m_Model.rangeIds.size()); ++c) {
    QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[size_t(c)]);
    combo->clear();
    for (const SInputRangeItem& item : offered) kiv::addComboItem(combo, QString::fromUtf8(item.text), item.code);
    ShowHeldRange(c);
  }
  for (int c = kDifferentialChannels; c < GridChannels(); ++c) {
    const size_t i = size_t(c);
    for (int id : {m_Model.checkIds[i], m_Model.valueIds[i], m_Model.rangeIds[i]}) kiv::showItem(this, id, m_nGroundMode != 0);
  }
}

void CQMR3289::ShowUnits() {
  using namespace qmr3289;
  for (int c = 0; c < GridChannels(); ++c) kiv::ShowRead(this, kUnitIds[c], RangeRead(c).Map(UnitOf));
}

// A combo without a selection keeps its channel's code; a channel whose code was not read stays so.
void CQMR3289::StoreSelectedRanges() {
  for (int c = 0; c < GridChannels(); ++c)
    if (RangeRead(c)) TakeRange(c, SelectedRange(c));
}

kiv::ReadValue<int32_t> CQMR3289::SelectedRange(int nChannel) const {
  const int sel = kiv::comboSelection(kiv::comboItem(const_cast<CQMR3289*>(this), m_Model.rangeIds[size_t(nChannel)]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return {};
  return kiv::ReadOf(m_Model.table[size_t(sel)].code);
}

void CQMR3289::OnCbnSelchangeRange(int nChannel) {
  const kiv::ReadValue<int32_t> held = nChannel >= 0 ? RangeRead(nChannel) : kiv::ReadValue<int32_t>();
  const kiv::ReadValue<int32_t> chosen = nChannel >= 0 ? SelectedRange(nChannel) : kiv::ReadValue<int32_t>();
  StoreSelectedRanges();
  if (nChannel >= 0) {
    if (chosen && QMR8642K_SetModeAD(Handle(), m_nAddress, chosen.Value(), nChannel)) {
      TakeRange(nChannel, chosen);
    } else {
      Log(QString::fromUtf8(m_Model.setRangeFailure));
      // Refused: the channel goes back on the range the module holds (none when never read).
      TakeRange(nChannel, held);
      ShowHeldRange(nChannel);
    }
  }
  ShowUnits();
  WaveRangeStep();
}

// The page only: the module's grounding changes by "设置", its ranges not at all, so every channel
// goes on converting with the range it holds.
void CQMR3289::OnCbnSelchangeGrounding() {
  m_nGroundMode = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.grounding));
  kiv::enableItem(this, m_Model.ids.setGrounding, m_nGroundMode >= 0);
  FillRangeCombos();
  ShowUnits();
  WaveRangeStep();
}

// Only a mode the combo shows (the module's or the user's choice) is written.
void CQMR3289::OnBnClickedSetGrounding() {
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.grounding));
  const kiv::ReadValue<int32_t> chosen = sel >= 0 ? kiv::ReadOf(int32_t(sel)) : kiv::ReadValue<int32_t>();
  if (chosen && QMR8642K_SetGroundingAD(Handle(), m_nAddress, chosen.Value(), 0)) {
    m_GroundHeld = chosen;
    return;
  }
  Log(QStringLiteral("修改接地方式失败"));
  // Refused: the page goes back to the mode the module holds (none when never read).
  ShowHeldGrounding();
  ShowUnits();
  WaveRangeStep();
}

void CQMR3289::ShowHeldRange(int nChannel) {
  QComboBox* combo = kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]);
  const size_t offered = m_nGroundMode ? m_Model.table.size() : size_t(kiv::analog_in_1::kDifferentialRanges);
  const auto ranges = m_Model.table.first(offered);
  const kiv::ReadValue<int32_t> held = nChannel < GridChannels() ? RangeRead(nChannel) : kiv::ReadValue<int32_t>();
  kiv::ShowRead(combo, held.Map([ranges](int32_t code) { return int(RangeIndex(ranges, code)); }));
}

// Each channel the module took goes on the code written; a refused one (a row each) goes back on
// the range the module holds.
void CQMR3289::TakeFollow(const kiv::analog_in_1::SFollowResult& r) {
  for (int c = 0; c < int(r.taken.size()); ++c) {
    const kiv::ReadValue<int32_t>& taken = r.taken[size_t(c)];
    if (!taken) Log(QString::fromUtf8(m_Model.setRangeFailure));
    if (c >= GridChannels()) continue;
    if (taken) TakeRange(c, taken);
    else ShowHeldRange(c);
  }
  ShowUnits();
  WaveRangeStep();
}

// The combos show channel 0's range at once; the writes run on the follow worker, 50 ms apart, and
// each channel takes the range when its write was taken.
void CQMR3289::OnBnClickedFollowChannel0() {
  using namespace qmr3289;
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[0]));
  if (sel < 0 || size_t(sel) >= m_Model.table.size() || IsFollowing()) return;
  for (int rangeId : m_Model.rangeIds) kiv::setComboSelection(kiv::comboItem(this, rangeId), sel);
  if (!m_pFollower) {
    m_pFollower = std::make_unique<Follower>(this, kiv::WorkerMode::Once, WriteEveryChannel);
    m_pFollower->onRow([this](const SFollowResult& r) { TakeFollow(r); });
  }
  m_pFollower->start({.handle = Handle(), .address = m_nAddress, .code = m_Model.table[size_t(sel)].code});
}

void CQMR3289::OnCbnSelchangeDisplayType() {
  CTimerAIPage::OnCbnSelchangeDisplayType();
  WaveRangeStep();
}

// One range on every channel: the waveform shows the display type's values within its limits;
// different ranges, or one not read: raw codes.
void CQMR3289::WaveRangeStep() {
  m_WaveRange = SWaveRange{};
  const kiv::ReadValue<int32_t> first = RangeRead(0);
  bool same = first.IsRead();
  for (int c = 1; c < GridChannels(); ++c) same = same && RangeRead(c) == first;
  if (same) {
    const int32_t code = first.Value();
    m_WaveRange.nMode = m_nDisplayType;
    m_WaveRange.nReserved1 = code;
    QString unit;
    float min = 0, max = 0;
    if (m_nDisplayType == 0 && GetRangeLimits(uint32_t(code), min, max, unit)) {
      m_WaveRange.fMax = max;
      m_WaveRange.fMin = min;
    }
  } else {
    m_WaveRange.nMode = 1;
  }
  if (m_pWaveForm) kiv::postMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- acquisition ----

void CQMR3289::InitSideBlocks() {
  m_pWaveForm = MakeWaveForm();
  WaveRangeStep();
}

kiv::ReadText CQMR3289::FormatChannelValue(int, int32_t code, int32_t nRaw, float& value) {
  using namespace qmr3289;
  QString text;
  value = ScaleRawCode(kScale3289, code, nRaw, true, text, FullScale());
  return Converted(text);
}

// The CSV field carries no unit.
QString CQMR3289::ChannelRowField(int nChannel, const QString& text) const {
  return m_nDisplayType == 0 ? QString::asprintf("%0.3f", double(m_fValue[size_t(nChannel)])) : text;
}

void CQMR3289::AfterValuesShown() {
  if (m_pWaveForm) m_pWaveForm->AddSamplesAndDraw(m_fValue.data(), m_nRaw.data());
}

// A header already waiting in the recorder (the channel boxes' own) is kept.
void CQMR3289::GiveStartHeader(const QString& header) {
  if (m_pRecorder && m_pRecorder->IsRecording() && !m_pRecorder->IsHeaderPending(CSaveFile::kSingle))
    m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
}

void CQMR3289::BeforeTimerStarts() {
  if (m_pWaveForm) m_pWaveForm->ClearData();
}

void CQMR3289::OnBnClickedChannel(int nChannel) {
  if (m_pWaveForm) m_pWaveForm->EnableChannel(nChannel, ChannelChecked(nChannel));
  if (!m_pRecorder) return;
  const QString header = ChannelsHeader();
  if (m_pRecorder->IsRecording())
    m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);  // written at once
  else
    m_pRecorder->StoreHeader(header, CSaveFile::kSingle);
}
