/*
 * Lays out the eight-channel meter panel, shows its texts and handles history resets and the
 * restored display defaults. The history flag given to the constructor decides both the family
 * passed to CAIPanel and the columns built, and so which edits exist. BuildChannelControls must
 * run before the enable and show methods, since they work through the widget pointers it stores. A
 * reset click goes through ResetHistory to the device library, and a failure ends in the log.
 */
#include "dialogs/analog/CDialogAIAMM.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/Profile.h"
#include "platform/TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace dialog_aiamm {

constexpr uint32_t kResettingType = 0x2362;  // the only module whose history the buttons reset
constexpr int kResetMax = 1, kResetMin = 2;
// Column sizes in dialog units.
constexpr int kCheckWidth = 27, kComboWidth = 77, kValueWidth = 37, kButtonWidth = 47, kUnitWidth = 37;
constexpr int kRowHeight = 14;

}  // namespace dialog_aiamm
}  // namespace

CDialogAIAMM::CDialogAIAMM(std::span<const SRangeEntry> ranges, bool bHistory, int nAddress, uint32_t nDeviceType,
                           CQMR8642K_RS485* pPort, const QString& strModel, CDialogWaveForm* pWave,
                           CBaseDlgClass* pParent)
    : CAIPanel(ranges, nAddress, nDeviceType, pPort, kChannels, strModel, pWave, pParent,
               kiv::analog::AveragingFamilyOf(nDeviceType, strModel, bHistory)),
      m_bHistory(bHistory) {
  // Gives each port and address its own file: model M on port 3 at address 1 yields M-3-1.ini, and
  // a null port counts as 0. Both arg calls apply to the literal alone, before the model is put in
  // front, so a percent sign in the model text is not taken as a placeholder.
  m_strDefaultIni =
      kiv::appFilePath(strModel + QStringLiteral("-%1-%2.ini").arg(pPort ? pPort->m_nComPort : 0).arg(nAddress));
}

void CDialogAIAMM::BuildChannelControls() {
  using namespace dialog_aiamm;
  using kiv::form::Column;
  using kiv::form::Kind;
  // Captures base by value, so the returned function stays valid after the helper call that made
  // it.
  const auto id = [](int base) { return [base](int ch) { return base + ch; }; };
  std::vector<Column> columns = {
      {.heading = "通道使能", .kind = Kind::Check, .width = kCheckWidth, .idOf = id(IDC_FIRST_CHECK),
       .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }, .headingId = IDC_HEAD_ENABLE},
      {.heading = "通道量程", .kind = Kind::Combo, .width = kComboWidth, .idOf = id(IDC_FIRST_RANGE), .headingId = IDC_HEAD_RANGE},
      {.heading = "数据", .kind = Kind::Value, .width = kValueWidth, .idOf = id(IDC_FIRST_VALUE), .align = Qt::AlignCenter,
       .headingId = IDC_HEAD_DATA},
  };
  // These four columns take cells 3 to 6: maximum, its reset button, minimum, its reset button.
  // The grid loop below reads them back by those numbers, so the push order must stay.
  if (m_bHistory) {
    columns.push_back({.heading = "历史最大值", .kind = Kind::Value, .width = kValueWidth, .idOf = id(IDC_FIRST_HIS_MAX),
                       .align = Qt::AlignCenter, .headingId = IDC_HEAD_HIS_MAX});
    columns.push_back({.kind = Kind::Button, .width = kButtonWidth, .idOf = id(IDC_FIRST_RESET_MAX), .text = "复位最大值"});
    columns.push_back({.heading = "历史最小值", .kind = Kind::Value, .width = kValueWidth, .idOf = id(IDC_FIRST_HIS_MIN),
                       .align = Qt::AlignCenter, .headingId = IDC_HEAD_HIS_MIN});
    columns.push_back({.kind = Kind::Button, .width = kButtonWidth, .idOf = id(IDC_FIRST_RESET_MIN), .text = "复位最小值"});
  }
  columns.push_back({.heading = "单位", .kind = Kind::Label, .width = kUnitWidth, .idOf = id(IDC_FIRST_UNIT),
                     .headingId = IDC_HEAD_UNIT});
  // The unit column comes last, so its cell is 3 without history and 7 with it.
  const int unitColumn = int(columns.size()) - 1;

  // Without history the width is 6 + 27 + 77 + 37 + 37 = 184 units; with it there are seven gaps
  // and eight columns, 360 units in all.
  int gridWidth = 2 * int(columns.size() - 1);
  for (const Column& c : columns) gridWidth += c.width;
  const int rows = GridRows(gridWidth, kChannels, 4);
  auto* grids = new QHBoxLayout;
  for (int first = 0; first < kChannels; first += rows) {
    const kiv::form::Grid g = kiv::form::channelGrid(this, columns, std::min(rows, kChannels - first),
                                                     {.first = first, .rowHeight = kRowHeight, .hSpacing = 2});
    for (int r = 0; r < g.count(); ++r) {
      // r counts rows within this grid and n is the channel: with 4 rows, row 1 of the second grid
      // is channel 5.
      const int n = first + r;
      m_pCheck[n] = g.cellAs<QCheckBox>(r, 0);
      m_pRange[n] = g.cellAs<QComboBox>(r, 1);
      m_pValue[n] = g.cellAs<QLineEdit>(r, 2);
      m_pUnit[n] = g.cellAs<QLabel>(r, unitColumn);
      ConnectChannel(n);
      // Without history m_pHisMax and m_pHisMin keep their null entries, which ShowTexts skips.
      if (!m_bHistory) continue;
      m_pHisMax[n] = g.cellAs<QLineEdit>(r, 3);
      m_pHisMin[n] = g.cellAs<QLineEdit>(r, 5);
      // n is captured by value, so each button keeps its own channel after the loop moves on.
      connect(g.cellAs<QPushButton>(r, 4), &QPushButton::clicked, this, [this, n] { OnResetHistoryMax(n); });
      connect(g.cellAs<QPushButton>(r, 6), &QPushButton::clicked, this, [this, n] { OnResetHistoryMin(n); });
    }
    grids->addLayout(g.layout());
  }
  grids->addStretch(1);

  auto* buttons = new QHBoxLayout;
  PlaceButtons(buttons);
  if (m_bHistory) {
    buttons->addWidget(kiv::makeControl<QLabel>(IDC_AVERAGE_LABEL, QStringLiteral("平均值"), this));
    buttons->addWidget(kiv::form::valueEdit(IDC_AVERAGE, this, kValueWidth, Qt::AlignCenter));
  }
  buttons->addWidget(kiv::makeControl<QPushButton>(IDC_RANGE_LIKE_AI0, QStringLiteral("量程与AI0一致"), this));
  buttons->addWidget(kiv::makeControl<QCheckBox>(IDC_ENABLE_ALL, QStringLiteral("使能全部通道"), this));
  buttons->addStretch(1);
  kiv::onClicked(this, IDC_ENABLE_ALL, [this] { OnBnClickedEnableAll(); });
  kiv::onClicked(this, IDC_RANGE_LIKE_AI0, [this] { OnBnClickedRangeLikeAI0(); });

  auto* page = new QVBoxLayout(this);
  page->addLayout(grids);
  page->addLayout(buttons);
  page->addStretch(1);
}

// Switches the copy button together with the combos, because it changes ranges as well.
void CDialogAIAMM::EnableRangeControls(bool enable) {
  for (int n = 0; n < kChannels; ++n) m_pRange[n]->setEnabled(enable);
  kiv::enableItem(this, IDC_RANGE_LIKE_AI0, enable);
}

// Changes whether the boxes can be clicked, not whether they are checked, so ShowTexts goes on
// showing the checked channels.
void CDialogAIAMM::EnableChannelChecks(bool enable) {
  for (int n = 0; n < kChannels; ++n) m_pCheck[n]->setEnabled(enable);
  kiv::enableItem(this, IDC_ENABLE_ALL, enable);
}

bool CDialogAIAMM::FormatCodes(uint32_t code, int count, bool single, const int32_t* codes, float* values,
                               QString* texts) const {
  return kiv::analog::FormatMeterCodes(*m_pFeed->Current(), m_bHistory, code, count, single, codes, values, texts);
}

// Stops at the shorter of the channel count and the list: five texts update channels 0 to 4 and
// leave 5 to 7 as they were. An unchecked channel is blanked rather than left with an old value.
void CDialogAIAMM::ShowTexts(const std::array<QLineEdit*, kSlots>& edits, std::span<const QString> texts) {
  for (int n = 0; n < kChannels && size_t(n) < texts.size(); ++n)
    if (edits[n]) edits[n]->setText(m_pCheck[n]->isChecked() ? texts[size_t(n)] : QString());
}

void CDialogAIAMM::ShowHistoryMaxTexts(std::span<const QString> texts) { ShowTexts(m_pHisMax, texts); }
void CDialogAIAMM::ShowHistoryMinTexts(std::span<const QString> texts) { ShowTexts(m_pHisMin, texts); }

// One average makes sense only while the channels share their settings, so a disagreement blanks
// the field instead of keeping the last text.
void CDialogAIAMM::ShowSingleValueText(const QString& text) {
  kiv::setItemText(this, IDC_AVERAGE, kiv::analog::ChannelsAgree(Settings()) ? text : QString());
}

// Other device types return without a call or a log row. The failure text is UTF-8 with a %1 for
// the channel, so channel 3 is logged as AI3.
void CDialogAIAMM::ResetHistory(int kind, int n, const char* failure) {
  using namespace dialog_aiamm;
  if (m_nDeviceType != kResettingType) return;
  if (!QMR8642K_AMM_AD_ResetHistoryData(Handle(), m_nAddress, kind, n, n))
    LogFailure(QString::fromUtf8(failure).arg(n));
}

void CDialogAIAMM::OnResetHistoryMax(int n) { ResetHistory(dialog_aiamm::kResetMax, n, "AI%1复位最大值失败"); }
void CDialogAIAMM::OnResetHistoryMin(int n) { ResetHistory(dialog_aiamm::kResetMin, n, "AI%1复位最小值失败"); }

// Resets both the limits in memory and the stored display settings of every channel. The folder is
// created before the first write, as the file may be the first one in it.
void CDialogAIAMM::OnRestoredDefault() {
  kiv::Profile ini(m_strDefaultIni);
  QDir().mkpath(QFileInfo(m_strDefaultIni).absolutePath());
  for (int n = 0; n < kChannels; ++n) {
    m_fMax[n] = 0;
    m_fMin[n] = 0;
    const QString s = QStringLiteral("Channel%1").arg(n);
    ini.writeString(s, QStringLiteral("ShowType"), QStringLiteral("0"));
    // The keys are removed, not set to zero, so the section keeps no unit or limits beside
    // ShowType 0.
    for (const char* key : {"Unit", "MaxValue", "MinValue"}) ini.deleteKey(s, QString::fromLatin1(key));
  }
}
