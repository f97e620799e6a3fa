/*
 * Shows an analog module's channels as a grid of rows above one waveform panel, and keeps both in
 * step with the page's records. WM_VALUES_READ settles the display formats and refreshes the rows
 * and the curves; WM_WAVE_SET_RANGE then decides which channels are drawn and which axis they
 * share. Channel 0's record fixes the layout and tells whether conversion is on, while the first
 * enabled channel supplies the axis.
 */
#include "dialogs/analog/CAIList.h"

#include "core/DataUnit.h"
#include "dialogs/analog/AIAlarmValues.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/RecordReads.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace ai_list {

constexpr int kWaveHeight = 282;   // pixels
constexpr int kTwoColumnWidth = 380;

}  // namespace ai_list
}  // namespace

// The channel count is clamped because the per-channel arrays have kListChannels entries and
// channel 0 is read without a check. A negative range count becomes 0. Records, formats, ranges
// and the enable word are kept as pointers, not copied.
CAIList::CAIList(uint32_t nDeviceType, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                 SAnalogChannelParam* pParams, const SRangeTableEntry* pRanges, int nRanges,
                 kiv::ReadValue<uint32_t>* pEnableMask, SChannelFormat* pFormats, CBaseDlgClass* pPage)
    : m_nDeviceType(nDeviceType),
      m_nChannels(std::clamp(nChannels, 1, kiv::analog::kListChannels)),
      m_pParams(pParams),
      m_pFormats(pFormats),
      m_pRanges(pRanges),
      m_nRanges(std::max(nRanges, 0)),
      m_pEnableMask(pEnableMask) {
  if (pPage) {
    SetContext(pPage->Context());
    m_nComPort = pPage->m_nComPort;
  }
  m_pPort = pPort;
  m_strModel = strModel;
  m_nAddress = nAddress;
}

CAIList::~CAIList() = default;  // rows and panel are children

// Channel 0 speaks for the whole module; the other records' modes are not looked at.
bool CAIList::ConversionActive() const { return m_pParams[0].wConvertMode != 0 && m_pParams[0].bConvert == 1; }

bool CAIList::ConversionKnown(int ch) const { return Range(ch) && kiv::analog::ConversionKnown(m_pParams[ch]); }

kiv::ReadValue<uint16_t> CAIList::Range(int ch) const {
  return kiv::analog::KnownRead<&SAnalogChannelParam::wRange>(m_pParams[ch]);
}

kiv::ReadValue<bool> CAIList::Enabled(int ch) const {
  // The bits of the enable word are not used here: the word only tells whether the enables were
  // read, and the value comes from the record.
  return m_pEnableMask->Map([this, ch](uint32_t) { return m_pParams[ch].bEnabled != 0; });
}

kiv::ReadValue<uint16_t> CAIList::ConvertMode() const {
  const SAnalogChannelParam& p = m_pParams[0];
  // The known bit matters only when the page converts; otherwise the record's mode counts as read
  // as it stands.
  return m_bConverts ? kiv::analog::KnownRead<&SAnalogChannelParam::wConvertMode>(p) : kiv::ReadOf(p.wConvertMode);
}

void CAIList::CreateControls(unsigned) {
  auto* layout = new QVBoxLayout(this);
  m_pDataFrame = kiv::makeControl<QGroupBox>(IDC_DATA_FRAME, QStringLiteral("数据显示"), this);
  m_pWaveFrame = kiv::makeControl<QGroupBox>(IDC_WAVE_FRAME, QStringLiteral("波形显示"), this);
  layout->addWidget(m_pDataFrame);
  layout->addWidget(m_pWaveFrame);
  layout->addStretch(1);
}

bool CAIList::OnInitDialog() {
  using namespace ai_list;
  CQMR8642K_RS485* port = m_pPort;  // the page's, not looked up
  CBaseDlgClass::OnInitDialog();
  m_pPort = port;

  // Channel 0's record decides the form: one row a line with history or alarms, else two.
  const SAnalogChannelParam& first = m_pParams[0];
  const bool single = first.bAlarm || first.bHistory;
  auto* rows = new QGridLayout(m_pDataFrame);
  rows->setSpacing(1);
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // The captions go on the top row of each column: AI0 alone in the single layout, AI0 and AI1
    // in the two-column one.
    const CAIDlg::Columns columns{.headers = single ? ch == 0 : ch <= 1,
                                  .history = first.bHistory != 0,
                                  .alarm = first.bAlarm != 0,
                                  .average = first.bAverage != 0,
                                  .twoAlarm = first.bTwoAlarm != 0};
    auto* row = new CAIDlg(*this, ch, m_pParams + ch, m_pFormats + ch, columns, m_pDataFrame);
    if (single) {
      rows->addWidget(row, ch, 0);
    } else {
      row->setMinimumWidth(kTwoColumnWidth);
      // Channels run left to right, then down: AI5 lands in row 2, column 1.
      rows->addWidget(row, ch / 2, ch % 2, Qt::AlignTop);
    }
    m_pRows[ch] = row;
  }
  // The first column without rows takes the spare width, so the rows stay packed to the left.
  rows->setColumnStretch(single ? 1 : 2, 1);

  m_pWave = new CDialogWaveForm(m_nChannels, 0, 0, int32_t(first.fFullScale), 1, m_strModel, 0);
  m_pWave->SetContext(Context());
  m_pWave->Create(CDialogWaveForm::IDD, m_pWaveFrame);
  m_pWave->setMinimumHeight(kWaveHeight);
  auto* wave = new QVBoxLayout(m_pWaveFrame);
  wave->addWidget(m_pWave);
  m_pWave->show();
  return true;
}

LRESULT CAIList::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_VALUES_READ: return OnValuesRead(wParam, lParam);
    case WM_WAVE_SET_RANGE: return OnWaveSetRange(wParam, lParam);
    default: return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

LRESULT CAIList::OnValuesRead(WPARAM, LPARAM lParam) {
  const bool converting = ConversionActive();
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // While the module converts, each refresh sets the raw format. Otherwise only a full refresh
    // goes back to engineering units, so a plain value refresh keeps a custom format.
    if (converting) m_pFormats[ch].nFormat = kiv::analog::kShowRaw;
    else if (lParam) m_pFormats[ch].nFormat = kiv::analog::kShowEngineering;
    // The rows and the waveform exist only after OnInitDialog, so a message that comes earlier
    // must find null pointers harmless.
    if (m_pRows[ch]) m_pRows[ch]->RefreshRow(lParam != 0);
  }
  if (m_pWave) m_pWave->RedrawSeries();
  return 0;
}

// Also sets m_nFirstEnabled, which the format check and the axis below rely on. With AI1 and AI3
// enabled on the same range it returns true and leaves 1 there. With no channel enabled it returns
// false and the index keeps its earlier value.
bool CAIList::EnabledShareOneRange() {
  bool found = false;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    if (!m_pParams[ch].bEnabled) continue;
    if (!found) {
      found = true;
      m_nFirstEnabled = ch;
    } else if (m_pParams[ch].wRange != m_pParams[m_nFirstEnabled].wRange) {
      return false;
    }
  }
  return found;
}

bool CAIList::FormatsMatchFirstEnabled() const {
  // Disabled channels are compared too, so one of them in another format is enough to make this
  // false.
  for (int ch = 0; ch < m_nChannels; ++ch)
    if (m_pFormats[ch].nFormat != m_pFormats[m_nFirstEnabled].nFormat) return false;
  return true;
}

LRESULT CAIList::OnWaveSetRange(WPARAM, LPARAM) {
  if (!m_pWave) return 0;
  // A converted value is drawn as a code by the channel's range and factors: a channel missing
  // either has no curve until they are read.
  const bool converting = ConversionActive();
  for (int ch = 0; ch < m_nChannels; ++ch) {
    if (!Enabled(ch) || (converting && m_pParams[ch].bEnabled == 1 && !ConversionKnown(ch)))
      m_pWave->ShowChannelUnread(ch, false);
    else m_pWave->EnableChannel(ch, m_pParams[ch].bEnabled == 1);
  }
  // Must run before FormatsMatchFirstEnabled, which compares against the index found here.
  const bool oneRange = EnabledShareOneRange();
  const bool oneFormat = FormatsMatchFirstEnabled();
  // Starts from an empty record, so limits of an earlier axis cannot remain when the raw axis is
  // chosen.
  m_WaveRange = SWaveRange{};
  m_WaveRange.nMode = kiv::analog::kShowRaw;
  // With conversion on, the first enabled channel gives the axis even when the ranges differ.
  if ((oneRange && oneFormat) || ConversionActive()) {
    const SAnalogChannelParam& ref = m_pParams[m_nFirstEnabled];
    const SChannelFormat& format = m_pFormats[m_nFirstEnabled];
    m_WaveRange.nMode = format.nFormat;
    m_WaveRange.nReserved1 = ref.wRange;
    m_WaveRange.nReserved2 = int32_t(m_nDeviceType);
    float min = 0, max = 0;
    QString unit;
    // Custom limits come from the format itself and need no range; other formats need a range that
    // was read and has an entry.
    if (format.nFormat == kiv::analog::kShowCustom) {
      m_WaveRange.fMax = float(format.dMax);
      m_WaveRange.fMin = float(format.dMin);
    } else if (Range(m_nFirstEnabled) && GetRangeLimits(ref.wRange, min, max, unit)) {
      m_WaveRange.fMax = max;
      m_WaveRange.fMin = min;
    } else {
      m_WaveRange.nMode = kiv::analog::kShowRaw;  // limits unknown or not read: the raw-code axis
    }
  }
  // A posted message is handled after this method returns, so it points to a member and not to a
  // local. The list must still exist when the panel reads it.
  kiv::postMessage(m_pWave, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
  return 0;
}
