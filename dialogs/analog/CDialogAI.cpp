/*
 * Builds the channel rows and the command row of an AI panel and formats raw codes with the
 * panel's current settings. The constructor derives the family from the device type and model text
 * and hands it to CAIPanel with its own arguments. BuildChannelControls spreads the channels over
 * grids placed side by side and files each cell's widget under its channel number in the panel's
 * arrays. The formatting methods keep no state: they pass the feed's current settings and the
 * caller's buffers on to the functions in kiv::analog.
 */
#include "dialogs/analog/CDialogAI.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace dialog_ai {

// Column sizes in dialog units.
constexpr int kCheckWidth = 29, kComboWidth = 66, kWideComboWidth = 92, kValueWidth = 34, kUnitWidth = 28;
constexpr int kRowHeight = 14;

}  // namespace dialog_ai
}  // namespace

CDialogAI::CDialogAI(std::span<const SRangeEntry> ranges, int nAddress, uint32_t nDeviceType,
                     CQMR8642K_RS485* pPort, int nChannelCount, const QString& strModel, CDialogWaveForm* pWave,
                     CBaseDlgClass* pParent)
    : CAIPanel(ranges, nAddress, nDeviceType, pPort, nChannelCount, strModel, pWave, pParent,
               kiv::analog::AIFamilyOf(nDeviceType, strModel)) {}

void CDialogAI::BuildChannelControls() {
  using namespace dialog_ai;
  using kiv::form::Column;
  using kiv::form::Kind;
  // The order here fixes the cell numbers read back below: 0 check box, 1 combo, 2 value, 3 unit.
  // Moving an entry means changing the cellAs calls too.
  const Column columns[] = {
      {.heading = "通道使能", .kind = Kind::Check, .width = kCheckWidth,
       .idOf = [](int ch) { return IDC_FIRST_CHECK + ch; }, .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); },
       .headingId = IDC_HEAD_ENABLE,
       .init = [](QWidget* w, int) { w->setLayoutDirection(Qt::RightToLeft); }},  // text left of the box
      {.heading = "通道量程", .kind = Kind::Combo, .width = m_Family.wideCombos ? kWideComboWidth : kComboWidth,
       .idOf = [](int ch) { return IDC_FIRST_RANGE + ch; }, .headingId = IDC_HEAD_RANGE},
      {.heading = "数据", .kind = Kind::Value, .width = kValueWidth, .idOf = [](int ch) { return IDC_FIRST_VALUE + ch; },
       .align = Qt::AlignCenter, .headingId = IDC_HEAD_DATA},
      {.heading = "单位", .kind = Kind::Label, .width = kUnitWidth, .idOf = [](int ch) { return IDC_FIRST_UNIT + ch; },
       .headingId = IDC_HEAD_UNIT},
  };
  // Narrow combos give 6 + 29 + 66 + 34 + 28 = 163 units, wide ones 189. The factor 2 has to match
  // hSpacing below.
  int gridWidth = 2 * 3;  // spacing between the four columns
  for (const Column& c : columns) gridWidth += c.width;
  const int rows = GridRows(gridWidth, m_nChannelCount, m_nChannelCount <= 4 ? 2 : 4);
  auto* grids = new QHBoxLayout;
  // With 10 channels and 4 rows the grids start at channels 0, 4 and 8, and std::min cuts the last
  // one to 2 rows. The step must be positive or the loop would not end.
  for (int first = 0; first < m_nChannelCount; first += rows) {
    const kiv::form::Grid g = kiv::form::channelGrid(this, columns, std::min(rows, m_nChannelCount - first),
                                                     {.first = first, .rowHeight = kRowHeight, .hSpacing = 2});
    for (int r = 0; r < g.count(); ++r) {
      const int n = first + r;
      m_pCheck[n] = g.cellAs<QCheckBox>(r, 0);
      m_pRange[n] = g.cellAs<QComboBox>(r, 1);
      m_pValue[n] = g.cellAs<QLineEdit>(r, 2);
      m_pUnit[n] = g.cellAs<QLabel>(r, 3);
      ConnectChannel(n);
    }
    // Uses rows, not g.count(), so a shorter last grid gets its stretch at the same row index as
    // the full ones.
    g.layout()->setRowStretch(rows + 1, 1);
    grids->addLayout(g.layout());
  }
  grids->addStretch(1);

  auto* buttons = new QHBoxLayout;
  PlaceButtons(buttons);
  auto* all = kiv::makeControl<QCheckBox>(IDC_ENABLE_ALL, QStringLiteral("使能全部通道"), this);
  auto* like = kiv::makeControl<QPushButton>(IDC_RANGE_LIKE_AI0, QStringLiteral("量程与AI0一致"), this);
  buttons->addWidget(all);
  buttons->addWidget(like);
  buttons->addStretch(1);
  kiv::onClicked(this, IDC_ENABLE_ALL, [this] { OnBnClickedEnableAll(); });
  kiv::onClicked(this, IDC_RANGE_LIKE_AI0, [this] { OnBnClickedRangeLikeAI0(); });
  // The button is created and connected even when hidden, so its id exists in both layouts. The
  // combos can be disabled here because the grid loop has already filled m_pRange for every
  // channel.
  if (m_Family.sharedRange) {
    like->hide();
    for (int n = 0; n < m_nChannelCount; ++n) m_pRange[n]->setEnabled(false);
  }

  auto* page = new QVBoxLayout(this);
  page->addLayout(grids);
  page->addLayout(buttons);
  page->addStretch(1);
}

void CDialogAI::FormatWordCodes(int count, int fullScale, const uint16_t* codes, float* values, QString* texts) const {
  kiv::analog::FormatWordCodes(*m_pFeed->Current(), count, fullScale, codes, values, texts);
}

void CDialogAI::FormatCodesWithStatus(int count, int fullScale, const int32_t* codes, const uint8_t* status,
                                      float* values, QString* texts) const {
  kiv::analog::FormatCodesWithStatus(*m_pFeed->Current(), count, fullScale, codes, status, values, texts);
}

void CDialogAI::FormatIntCodes(int count, int fullScale, const int32_t* codes, float* values, QString* texts) const {
  kiv::analog::FormatIntCodes(*m_pFeed->Current(), count, fullScale, codes, values, texts);
}
