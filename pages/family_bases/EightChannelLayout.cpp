// The template of the eight-channel pages: the channel grid, the acquisition and safe-time rows,
// the format and configuration buttons, the recorder frame, and the waveform frame beside them.
#include "pages/family_bases/CEightChannelAIPage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
namespace eight_channel_layout {
using namespace kiv::eight_channel;

// Sizes in dialog units.
constexpr int kCheckW = 30;
constexpr int kRangeW = 96;  // the RTD captions are the longest
constexpr int kValueW = 56;
constexpr int kUnitW = 30;
constexpr int kIntervalW = 40;
constexpr QSize kWaveFrameDlu(280, 200);

// Model captions are plain UTF-8 character pointers, and a null one becomes an empty QString, so
// an optional caption needs no check here.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Puts several controls into one grid cell. The layout makes the controls children of the new row
// widget, its zero margins keep the row level with single-control rows, and the closing stretch
// holds the controls at the left at their own width.
QWidget* HRow(QWidget* parent, std::initializer_list<QWidget*> controls) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : controls) layout->addWidget(w);
  layout->addStretch(1);
  return row;
}

}  // namespace eight_channel_layout
}  // namespace

// Builds the page from m_Model: channels, settings and recorder stacked on the left, the waveform
// on the right. ConnectControls comes last because it finds controls by id, so they must exist by
// then.
void CEightChannelAIPage::CreateControls(unsigned) {
  using namespace eight_channel_layout;
  QGroupBox* outer = kiv::form::outerGroup(this, Utf8(m_Model.caption), m_Model.captionId);
  auto* columns = new QHBoxLayout(outer);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);
  // Without a frame caption the channels sit in a plain widget, whose margins are dropped below so
  // that no empty border shows where the frame would be.
  QWidget* group = m_Model.channelFrame ? new QGroupBox(Utf8(m_Model.channelFrame), outer) : new QWidget(outer);
  auto* grid = new QGridLayout(group);
  if (!m_Model.channelFrame) grid->setContentsMargins(0, 0, 0, 0);
  if (m_Model.ids.channelFrame) kiv::setControlId(group, m_Model.ids.channelFrame);
  left->addWidget(group);
  BuildChannelGrid(group, grid);
  // Starts at row 2 because BuildChannelGrid fills rows 0 and 1 of this same grid.
  BuildSettingsRow(group, grid, 2);
  auto* recorder = kiv::makeControl<QGroupBox>(m_Model.ids.recorderFrame, outer);
  // The frame gets only an empty layout here, ready for content to be added later.
  new QVBoxLayout(recorder);
  left->addWidget(recorder);
  left->addStretch(1);
  auto* wave = kiv::makeControl<QGroupBox>(WaveFrameId(m_Model.ids), outer);
  // Converted from dialog units with the frame's own font, so the minimum size grows with the
  // font.
  wave->setMinimumSize(kiv::dluToPixels(wave->font(), kWaveFrameDlu));
  new QVBoxLayout(wave);
  // Stretch 1 against the left column's 0: extra window width goes to the waveform.
  columns->addWidget(wave, 1);
  ConnectControls();
}

// Fills grid row 0 with the channel table and row 1 with the copy, enable-all and snapshot
// buttons. Enable and range ids are the first id plus the channel, so channel 3 has kFirstEnable +
// 3. ConnectControls repeats that sum, and the two must change together.
void CEightChannelAIPage::BuildChannelGrid(QWidget* group, QGridLayout* grid) {
  using namespace eight_channel_layout;
  // Decides whether the unit column is made of labels or of value fields.
  const bool staticUnits = m_Model.enableOwner == EnableOwner::Module || m_Model.unitStatics;
  kiv::form::Grid channels = kiv::form::channelGrid(
      group,
      {{.heading = m_Model.enableHeading, .kind = kiv::form::Kind::Check, .width = kCheckW,
        .idOf = [](int ch) { return eight_ids::kFirstEnable + ch; },
        .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); },
        .init = [](QWidget* w, int) { w->setLayoutDirection(Qt::RightToLeft); }},  // text left of the box
       {.heading = m_Model.rangeHeading, .kind = kiv::form::Kind::Combo, .width = kRangeW,
        .idOf = [](int ch) { return eight_ids::kFirstRange + ch; },
        .init = [this](QWidget* w, int) {
          // Each item carries its range code next to the caption, so a selection can be matched by
          // code and not by position in the list.
          for (const SRangeName& r : m_Model.ranges)
            kiv::addComboItem(static_cast<QComboBox*>(w), Utf8(r.caption), r.code);
          kiv::setComboSelection(static_cast<QComboBox*>(w), -1);  // none until the module's range is read
          if (m_Model.rangesLocked) w->setEnabled(false);  // ranges change only by "follow AI0" and import
        }},
       {.heading = m_Model.valueHeading, .kind = kiv::form::Kind::Value, .width = kValueW,
        .ids = m_Model.ids.valueIds},
       {.heading = "单位", .kind = staticUnits ? kiv::form::Kind::Label : kiv::form::Kind::Value,
        .width = kUnitW, .ids = m_Model.ids.unitIds, .text = m_Model.unitPlaceholder}},
      ChannelCount());
  grid->addLayout(channels.layout(), 0, 0, 1, 2);

  const SEightChannelIds& id = m_Model.ids;
  // An id of 0 means the model has no such button; the null pointer carries that to the tests
  // below.
  auto* copyRange = id.copyRange ? kiv::form::button(id.copyRange, Utf8(m_Model.copyRangeCaption), group) : nullptr;
  QList<QWidget*> copies;
  if (id.copyEnable) {
    auto* copyEnable = kiv::form::button(id.copyEnable, QString(), group);
    const QIcon down = kiv::standardIcon(QStyle::SP_ArrowDown);
    copyEnable->setIcon(down);
    // Only a page with both copy buttons shows this one as an arrow; alone, it keeps its caption.
    if (copyRange) {
      copyRange->setIcon(down);
      copyRange->setText(QString());  // the button shows its picture
    }
    copies << copyEnable;
  }
  if (id.enableAll)
    copies << kiv::makeControl<QCheckBox>(id.enableAll, QStringLiteral("使能全部通道"), group);
  if (copyRange) copies << copyRange;
  if (m_Model.snapshot) copies << kiv::form::button(m_Model.snapshot, QStringLiteral("波形快照"), group);
  auto* row = new QHBoxLayout;
  // The order in which the list was filled is the order on screen, left to right.
  for (QWidget* w : copies) row->addWidget(w);
  row->addStretch(1);
  grid->addLayout(row, 1, 0, 1, 2);
}

// Adds the settings from the given row down. Each optional part moves the row on only if it is
// built, so no gaps are left. With an interval note, a conversion mode and an ambient part but no
// safe time or sampling, the interval is at 2, the note at 3, the mode at 4, the ambient rows at 5
// and 6, and the buttons at 7.
void CEightChannelAIPage::BuildSettingsRow(QWidget* group, QGridLayout* grid, int row) {
  using namespace eight_channel_layout;
  const SEightChannelIds& id = m_Model.ids;
  kiv::form::labelledRow(
      grid, row++, Utf8(m_Model.intervalLabel),
      {HRow(group, {kiv::form::edit(eight_ids::kInterval, group, kIntervalW), new QLabel(Utf8(m_Model.intervalUnit), group),
                   kiv::form::button(id.start, QStringLiteral("开始采集"), group),
                   kiv::form::button(id.stop, QStringLiteral("停止采集"), group)})});
  if (m_Model.intervalNote) grid->addWidget(new QLabel(Utf8(m_Model.intervalNote), group), row++, 1);
  // A sampling row with a safe-communication mode puts the safe time in its group with the mode.
  const bool safeGroup = m_Model.sampling && m_Model.sampling->safeModeCombo;
  // The row goes in by address as well, so that the helper can move it past what it adds.
  if (m_Model.safeTime != SafeTime::None && !safeGroup)
    kiv::safeTimeRow(grid, row, group, SafeTimeRowOf(m_Model), &row);
  if (m_Model.sampling) row = BuildSamplingRows(group, grid, row);
  // A negative register means no conversion mode; 0 counts as a real register. ConnectControls
  // makes the same test before it looks the combo up.
  if (m_Model.convertModeRegister >= 0) {
    auto* mode = kiv::makeControl<QComboBox>(eight_ids::kConvertMode, group);
    kiv::addComboItem(mode, QStringLiteral("线性映射"), kLinearMapping);
    kiv::addComboItem(mode, Utf8(m_Model.directModeCaption), kDirectTemperature);
    kiv::setComboSelection(mode, -1);  // none until the module's mode is read
    kiv::form::labelledRow(grid, row++, QStringLiteral("码值转换方式"), {HRow(group, {mode})});
  }
  if (m_Model.ambient) row = BuildAmbientRow(group, grid, row);
  grid->addWidget(HRow(group, {kiv::form::button(eight_ids::kDataFormat, Utf8(m_Model.dataFormatCaption), group),
                              kiv::form::button(RestoreDisplayId(id), QStringLiteral("恢复默认显示"), group),
                              kiv::form::button(ExportId(id), QStringLiteral("导出配置"), group),
                              kiv::form::button(ImportId(id), QStringLiteral("导入配置"), group)}),
                  row, 0, 1, 2);
  // The column of controls takes the spare width, and the captions keep theirs.
  grid->setColumnStretch(1, 1);
}

// "读环境温度" with its reading; the cold-junction calibration value with "校准温度".
int CEightChannelAIPage::BuildAmbientRow(QWidget* group, QGridLayout* grid, int row) {
  using namespace eight_channel_layout;
  // Dereferenced unchecked: call this only when the model has an ambient part, as BuildSettingsRow
  // does.
  const SAmbientRow& a = *m_Model.ambient;
  auto* reading = kiv::form::edit(a.display, group, kIntervalW);
  // This field only displays a reading, while the calibration edit below stays writable because
  // OnBnClickedCalibrateTemp takes its text.
  reading->setReadOnly(true);
  kiv::form::labelledRow(grid, row++, QStringLiteral("环境温度"),
                         {HRow(group, {kiv::form::button(a.readButton, QStringLiteral("读环境温度"), group), reading,
                                       new QLabel(QStringLiteral("℃"), group)})});
  kiv::form::labelledRow(grid, row++, QStringLiteral("校准值"),
                         {HRow(group, {kiv::form::edit(a.calibEdit, group, kIntervalW), new QLabel(QStringLiteral("℃"), group),
                                       kiv::form::button(a.calibButton, QStringLiteral("校准温度"), group)})});
  // The next free row, two past the one given: 5 comes back as 7.
  return row;
}

// Ties the controls to their handlers. The conditions mirror those under which the controls were
// built, so a part made optional there needs the same test here.
void CEightChannelAIPage::ConnectControls() {
  using namespace eight_channel_layout;
  // The activated signal comes only from a choice by the user, so setting a combo from code, as
  // after a read, does not run the handler. The range combos below rely on the same.
  if (m_Model.convertModeRegister >= 0)
    connect(kiv::comboItem(this, eight_ids::kConvertMode), &QComboBox::activated, this,
            [this] { OnCbnSelchangeConvertMode(); });
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    // The channel is captured by value, since the loop variable is gone by the time of a click.
    kiv::onClicked(this, eight_ids::kFirstEnable + ch, [this, ch] { OnBnClickedChannelEnable(ch); });
    connect(kiv::comboItem(this, eight_ids::kFirstRange + ch), &QComboBox::activated, this,
            [this, ch] { OnCbnSelchangeRange(ch); });
  }
  const SEightChannelIds& id = m_Model.ids;
  kiv::onClicked(this, id.start, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, id.stop, [this] { OnBnClickedStop(); });
  if (id.copyRange) kiv::onClicked(this, id.copyRange, [this] { OnBnClickedCopyRangeDown(); });
  if (m_Model.snapshot) kiv::onClicked(this, m_Model.snapshot, [this] { OnBnClickedWaveSnapshot(); });
  // With copyEnableIdle set, the button is on the page but a click on it does nothing.
  if (id.copyEnable && !id.copyEnableIdle) kiv::onClicked(this, id.copyEnable, [this] { OnBnClickedCopyEnableDown(); });
  if (id.enableAll) kiv::onClicked(this, id.enableAll, [this] { OnBnClickedEnableAll(); });
  // Does not ask whether the safe time has its own row or sits in the sampling group: the set
  // button is connected here in both cases.
  if (m_Model.safeTime != SafeTime::None)
    kiv::onClicked(this, eight_ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, eight_ids::kDataFormat, [this] { OnBnClickedDataFormat8(); });
  kiv::onClicked(this, RestoreDisplayId(id), [this] { OnBnClickedRestoreDisplay(); });
  kiv::onClicked(this, ExportId(id), [this] { OnBnClickedExportConfig(); });
  kiv::onClicked(this, ImportId(id), [this] { OnBnClickedImportConfig(); });
  if (m_Model.sampling) ConnectSampling();
  if (m_Model.ambient) {
    kiv::onClicked(this, m_Model.ambient->readButton, [this] { OnBnClickedReadEnvTemp(); });
    kiv::onClicked(this, m_Model.ambient->calibButton, [this] { OnBnClickedCalibrateTemp(); });
  }
}
