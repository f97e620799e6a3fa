// The template of the sixteen-channel thermocouple pages: the channels in two columns of eight
// with their copy buttons, the module settings, the cold junction, the format and file buttons and
// the recorder frame on the left; the waveform frame on the right.
#include "pages/temperature_weighing/CSixteenTcPage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kiv::temperature_weighing;

namespace {

// Sizes in dialog units.
constexpr int kCheckW = 30;
constexpr int kValueW = 40;
constexpr int kUnitW = 14;
constexpr int kEditW = 36;
constexpr int kComboW = 92;
constexpr int kTempW = 40;
// A minimum only; the frame grows with the window. CreateControls converts it to pixels with the
// frame's own font.
constexpr QSize kWaveFrameDlu(160, 200);

// Packs several controls into one widget, so that they can fill a single grid cell or one line of
// a vertical layout. Adding them to the layout makes the new row their parent, whatever parent
// they were created with. The stretch at the end keeps them together on the left.
QWidget* HRow(QWidget* parent, std::initializer_list<QWidget*> controls) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : controls) layout->addWidget(w);
  layout->addStretch(1);
  return row;
}

// The captions are narrow literals read as UTF-8, so this source has to stay in that encoding.
QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

// Builds the groups from top to bottom and connects them last, since ConnectControls finds the
// controls by id and they must exist by then.
void CSixteenTcPage::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, m_strModel + QStringLiteral("(16路热电偶输入)"), tc16::kCaption);
  auto* columns = new QHBoxLayout(outer);
  // The nested layouts are created without a parent; addLayout hands them over to the enclosing
  // layout.
  auto* left = new QVBoxLayout;
  columns->addLayout(left);
  left->addWidget(BuildChannels(outer));
  auto* middle = new QHBoxLayout;
  middle->addWidget(BuildModuleSettings(outer));
  middle->addWidget(BuildColdJunction(outer));
  left->addLayout(middle);
  left->addWidget(BuildButtons(outer));
  auto* recorder = kiv::makeControl<QGroupBox>(tc16::kRecorderFrame, outer);
  // The recorder frame and the waveform frame get an empty layout each; their content is not
  // created here.
  new QVBoxLayout(recorder);
  left->addWidget(recorder);
  left->addStretch(1);
  auto* wave = kiv::makeControl<QGroupBox>(tc16::kWaveFrame, outer);
  wave->setMinimumSize(kiv::dluToPixels(wave->font(), kWaveFrameDlu));
  new QVBoxLayout(wave);
  // Stretch 1 against 0 for the left side gives the waveform the extra width when the page is
  // widened.
  columns->addWidget(wave, 1);
  ConnectControls();
}

// AI0..AI7 on the left, AI8..AI15 on the right; each a box, its value and its unit.
QGroupBox* CSixteenTcPage::BuildChannels(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("通道设置"), parent);
  auto* layout = new QVBoxLayout(group);
  auto* halves = new QHBoxLayout;
  layout->addLayout(halves);
  constexpr int kHalf = kChannels / 2;
  // One pass per column: first is 0, then 8. It shifts the channel number given to the lambdas, so
  // the top row of the second grid reads AI8 and has the unit id kFirstUnit + 8.
  for (int first : {0, kHalf}) {
    kiv::form::Grid grid = kiv::form::channelGrid(
        group,
        {{.heading = "通道", .kind = kiv::form::Kind::Check, .width = kCheckW,
          .idOf = [](int ch) { return tc16::kChecks[ch]; },
          .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }},
         {.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW,
          .idOf = [](int ch) { return tc16::kValues[ch]; }},
         {.heading = "单位", .kind = kiv::form::Kind::Label, .width = kUnitW,
          .idOf = [](int ch) { return tc16::kFirstUnit + ch; }}},
        kHalf, {.first = first});
    halves->addLayout(grid.layout());
  }
  halves->addStretch(1);
  // The first button spreads the state of box 0 over all sixteen channels; the second spreads box
  // 8 over channels 8 to 15 and leaves 0 to 7 as they are.
  layout->addWidget(HRow(group, {kiv::form::button(tc16::kCopyEnableAll, QStringLiteral("AI0~AI15"), group),
                                 kiv::form::button(tc16::kCopyEnableHigh, QStringLiteral("AI8~AI15"), group)}));
  return group;
}

// Caption in column 0; a combo over columns 1..3, where the safe-time and interval rows put their
// edit, unit and buttons.
QGroupBox* CSixteenTcPage::BuildModuleSettings(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("模块设置"), parent);
  auto* grid = new QGridLayout(group);
  int row = 0;
  // Caption and combo share a line, as row moves on only when the combo is placed. The combo is
  // returned for callers that add its items.
  const auto comboRow = [&](const char* caption, int id) {
    auto* combo = kiv::makeControl<QComboBox>(id, group);
    combo->setMinimumWidth(kiv::dluX(combo->font(), kComboW));
    grid->addWidget(Label(caption, group), row, 0);
    grid->addWidget(combo, row++, 1, 1, 3);
    return combo;
  };
  // Left without items here. OnCbnSelchangeRange uses the selection as an index into
  // m_Model.ranges, so the items have to be in the order of that table.
  comboRow("采样量程", tc16::kRange);
  QComboBox* mode = comboRow("码值转换方式", tc16::kConvertMode);
  // The order of these two items matters: OnCbnSelchangeConvertMode writes the selected index
  // itself to the register, 0 for linear mapping and 1 for direct temperature. In direct mode a
  // raw 253 stands for 25.3 ℃.
  kiv::addComboItem(mode, QStringLiteral("线性映射"));
  kiv::addComboItem(mode, QStringLiteral("温度直传(*0.1℃）"));
  // Created only for models with the option; ConnectControls tests the same flag, and the two
  // tests must stay alike.
  if (m_Model.adcRate) comboRow("ADC采集频率设置", tc16::kAdcRate);
  if (m_Model.burnoutOption)
    grid->addWidget(kiv::makeControl<QCheckBox>(tc16::kReadBurnout, QStringLiteral("是否读取断藕"), group), row++, 0, 1, 4);
  kiv::safeTimeRow(grid, row, group, tc16::kSafeTimeRow);
  row += 2;  // the row and its hint
  // The two buttons are wrapped in one HRow so that they count as a single control after the edit
  // and its unit.
  kiv::form::labelledRow(grid, row++, QStringLiteral("读数间隔"),
                         {kiv::form::edit(tc16::kInterval, group, kEditW), Label("ms", group),
                          HRow(group, {kiv::form::button(tc16::kStart, QStringLiteral("开始采集"), group),
                                       kiv::form::button(tc16::kStop, QStringLiteral("停止采集"), group)})});
  // row is now the first free line; stretching it pushes the settings to the top.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
  return group;
}

QGroupBox* CSixteenTcPage::BuildColdJunction(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("环境温度"), parent);
  auto* grid = new QGridLayout(group);
  struct Row {
    int button;
    const char* caption;
    int edit;
    bool readOnly;
  };
  // Each entry becomes a line with its button, edit and unit. The two readings are only displayed,
  // while the calibration temperature is typed in by the user.
  const Row rows[] = {{tc16::kReadEnvTemp, "读环境温度", kEnvTempEdit, true},
                      {tc16::kReadEnvTempFloat, "读高精度环境温度", kEnvTempFloatEdit, true},
                      {tc16::kCalibrate, "校准温度", kCalibTempEdit, false}};
  int row = 0;
  for (const Row& r : rows) {
    grid->addWidget(kiv::form::button(r.button, QString::fromUtf8(r.caption), group), row, 0);
    // Only the calibration edit is made editable, the one whose text changes ConnectControls
    // listens to.
    QLineEdit* edit = r.readOnly ? kiv::form::valueEdit(r.edit, group, kTempW) : kiv::form::edit(r.edit, group, kTempW);
    grid->addWidget(edit, row, 1);
    grid->addWidget(Label("℃", group), row++, 2);
  }
  grid->setRowStretch(row, 1);
  return group;
}

QWidget* CSixteenTcPage::BuildButtons(QWidget* parent) {
  return HRow(parent, {kiv::form::button(tc16::kDataFormat, QStringLiteral("数据格式配置"), parent),
                       kiv::form::button(tc16::kRestoreDisplay, QStringLiteral("恢复默认显示"), parent),
                       kiv::form::button(tc16::kExport, QStringLiteral("导出配置"), parent),
                       kiv::form::button(tc16::kImport, QStringLiteral("导入配置"), parent)});
}

// Relies on every control it names having been built. The ADC rate and burn-out controls exist
// only on some models, hence the two conditions.
void CSixteenTcPage::ConnectControls() {
  // ch is captured by value, so each box keeps its own channel number after the loop has ended.
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::onClicked(this, tc16::kChecks[ch], [this, ch] { OnBnClickedChannelEnable(ch); });
  kiv::onClicked(this, tc16::kCopyEnableAll, [this] { OnBnClickedCopyEnableAll(); });
  kiv::onClicked(this, tc16::kCopyEnableHigh, [this] { OnBnClickedCopyEnableHigh(); });
  // QComboBox::activated comes only from a choice by the user. The handlers can therefore put the
  // old selection back after a refused write without starting another write.
  connect(kiv::comboItem(this, tc16::kRange), &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
  connect(kiv::comboItem(this, tc16::kConvertMode), &QComboBox::activated, this, [this] { OnCbnSelchangeConvertMode(); });
  if (m_Model.adcRate)
    connect(kiv::comboItem(this, tc16::kAdcRate), &QComboBox::activated, this, [this] { OnCbnSelchangeAdcRate(); });
  if (m_Model.burnoutOption) kiv::onClicked(this, tc16::kReadBurnout, [this] { OnBnClickedReadBurnout(); });
  kiv::onClicked(this, tc16::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, tc16::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, tc16::kStop, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, tc16::kReadEnvTemp, [this] { OnBnClickedReadEnvTemp(); });
  kiv::onClicked(this, tc16::kReadEnvTempFloat, [this] { OnBnClickedReadEnvTempFloat(); });
  kiv::onClicked(this, tc16::kCalibrate, [this] { OnBnClickedCalibrateTemp(); });
  // textChanged, unlike activated, is also emitted when the program sets the text, so
  // OnEnChangeCalibTemp runs then as well.
  connect(kiv::itemAs<QLineEdit>(this, kCalibTempEdit), &QLineEdit::textChanged, this, [this] { OnEnChangeCalibTemp(); });
  kiv::onClicked(this, tc16::kDataFormat, [this] { OnBnClickedDataFormat(); });
  kiv::onClicked(this, tc16::kRestoreDisplay, [this] { OnBnClickedRestoreDisplay(); });
  kiv::onClicked(this, tc16::kExport, [this] { OnBnClickedExportConfig(); });
  kiv::onClicked(this, tc16::kImport, [this] { OnBnClickedImportConfig(); });
}
