// The template of the thermocouple input pages: the channels in columns of eight
// with their copy buttons, the module settings, the cold junction, the format and file buttons and
// the recorder frame on the left; the waveform frame on the right.
#include "dialogs/analog/CTcInputPage.h"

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
#include <QVBoxLayout>

namespace {
namespace tc_input_layout {

using namespace kiv::tc_input;

// Sizes in dialog units.
constexpr int kCheckW = 30;
constexpr int kValueW = 40;
constexpr int kUnitW = 14;
constexpr int kEditW = 36;
constexpr int kComboW = 92;
constexpr int kTempW = 40;
constexpr QSize kWaveFrameDlu(160, 200);

// The controls stand left to right in list order. Adding them to the layout makes the new row
// their parent, whatever parent they were created with. The zero margins keep a nested row level
// with its neighbours, and the trailing stretch takes the spare width so the controls stay packed
// at the left.
QWidget* HRow(QWidget* parent, std::initializer_list<QWidget*> controls) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : controls) layout->addWidget(w);
  layout->addStretch(1);
  return row;
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

// The templates group the channels, the settings and the cold junction by place alone: no frame.
template <class Layout>
QWidget* Block(QWidget* parent, Layout*& layout) {
  // The layout class is deduced from the pointer the caller passes in, so a QGridLayout* gives a
  // grid block and a QVBoxLayout* a vertical one. The pointer is set here for the caller to fill;
  // the block owns the layout and the parent owns the block.
  auto* block = new QWidget(parent);
  layout = new Layout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  return block;
}

}  // namespace tc_input_layout
}  // namespace

// Builds the whole page first and connects last: ConnectControls finds the controls by id, so each
// must exist by then.
void CTcInputPage::CreateControls(unsigned) {
  using namespace tc_input_layout;
  // arg() binds to the literal alone, before the model name is joined on, so a percent sign in the
  // name is not taken for a placeholder. Sixteen channels give "(16路热电偶输入)" after the name.
  QGroupBox* outer = kiv::form::outerGroup(this, m_strModel + QStringLiteral("(%1路热电偶输入)").arg(Channels()), kCaption);
  auto* columns = new QHBoxLayout(outer);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);
  left->addWidget(BuildChannels(outer));
  auto* middle = new QHBoxLayout;
  middle->addWidget(BuildModuleSettings(outer));
  middle->addWidget(BuildColdJunction(outer));
  left->addLayout(middle);
  left->addWidget(BuildButtons(outer));
  auto* recorder = kiv::makeControl<QGroupBox>(kRecorderFrame, outer);
  // Constructing a layout on the frame installs it there; it stays empty here, ready for the
  // recorder's controls. The waveform frame below is prepared the same way.
  new QVBoxLayout(recorder);
  left->addWidget(recorder);
  left->addStretch(1);
  auto* wave = kiv::makeControl<QGroupBox>(kWaveFrame, outer);
  // Dialog units are converted with the frame's own font, so the minimum size grows with the text.
  wave->setMinimumSize(kiv::dluToPixels(wave->font(), kWaveFrameDlu));
  new QVBoxLayout(wave);
  // Only this column has a stretch factor, so extra window width goes to the waveform and not to
  // the settings.
  columns->addWidget(wave, 1);
  ConnectControls();
}

// AI0..AI7 on the left, AI8..AI15 on the right; each a box, its value and its unit.
QWidget* CTcInputPage::BuildChannels(QWidget* parent) {
  using namespace tc_input_layout;
  QVBoxLayout* layout = nullptr;
  QWidget* group = Block(parent, layout);
  auto* halves = new QHBoxLayout;
  layout->addLayout(halves);
  constexpr int kColumn = 8;
  // One pass per column of eight: an eight-channel model runs it once with first = 0, a
  // sixteen-channel model again with first = 8.
  for (int first = 0; first < Channels(); first += kColumn) {
    // The callbacks take the page-wide channel number, not the row within the column. Row 3 of the
    // second column is channel 11: box 1417, value 1076, unit 2209 + 11 = 2220. Box and value ids
    // are not consecutive, hence the tables.
    kiv::form::Grid grid = kiv::form::channelGrid(
        group,
        {{.heading = "使能", .kind = kiv::form::Kind::Check, .width = kCheckW,
          .idOf = [](int ch) { return kChecks[ch]; },
          .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }},
         {.heading = "数据", .kind = kiv::form::Kind::Value, .width = kValueW,
          .idOf = [](int ch) { return kValues[ch]; }},
         {.heading = "单位", .kind = kiv::form::Kind::Label, .width = kUnitW,
          .idOf = [](int ch) { return kFirstUnit + ch; }}},
        kColumn, {.first = first});
    halves->addLayout(grid.layout());
  }
  halves->addStretch(1);
  // Picture buttons (the copy bitmap; their tooltips name the channels).
  QPushButton* all = kiv::form::button(kCopyEnableAll, QString(), group);
  // The high-half button is created only under CopiesHighHalf(); ConnectControls tests the same
  // condition before it connects it.
  layout->addWidget(CopiesHighHalf() ? HRow(group, {all, kiv::form::button(kCopyEnableHigh, QString(), group)})
                                     : HRow(group, {all}));
  return group;
}

// Caption in column 0; a combo over columns 1..3, where the safe-time and interval rows put their
// edit, unit and buttons.
QWidget* CTcInputPage::BuildModuleSettings(QWidget* parent) {
  using namespace tc_input_layout;
  QGridLayout* grid = nullptr;
  QWidget* group = Block(parent, grid);
  int row = 0;
  // Captures row by reference and advances it once per combo, so the order of the calls is the
  // order on the page, and an option the model lacks leaves no gap.
  const auto comboRow = [&](const char* caption, int id) {
    auto* combo = kiv::makeControl<QComboBox>(id, group);
    combo->setMinimumWidth(kiv::dluX(combo->font(), kComboW));
    grid->addWidget(Label(caption, group), row, 0);
    grid->addWidget(combo, row++, 1, 1, 3);
    return combo;
  };
  comboRow("采样量程", kRange);
  QComboBox* mode = comboRow("码值转换方式", kConvertMode);
  // The item order is part of the register protocol: OnCbnSelchangeConvertMode writes the selected
  // row itself to register 135, so row 0 must stay linear and row 1 direct. In direct mode a code
  // of 253 means 25.3 degrees.
  kiv::addComboItem(mode, QStringLiteral("线性映射"));
  kiv::addComboItem(mode, QStringLiteral("温度直传(*0.1℃）"));
  // This combo exists only for models with the flag, so code that looks up kAdcRate has to test
  // the flag too, as ConnectControls does.
  if (m_Model.adcRate) comboRow("ADC采集频率设置", kAdcRate);
  if (m_Model.burnoutOption)
    grid->addWidget(kiv::makeControl<QCheckBox>(kReadBurnout, QStringLiteral("是否读取断藕"), group), row++, 0, 1, 4);
  kiv::safeTimeRow(grid, row, group, kSafeTimeRow);
  row += 2;  // the row and its hint
  // Start and Stop are wrapped in one row widget so that together they fill a single grid cell
  // after the unit.
  kiv::form::labelledRow(grid, row++, QStringLiteral("读数间隔"),
                         {kiv::form::edit(kInterval, group, kEditW), Label("ms", group),
                          HRow(group, {kiv::form::button(kStart, QStringLiteral("开始采集"), group),
                                       kiv::form::button(kStop, QStringLiteral("停止采集"), group)})});
  // By now row is the first unused row; stretching it pushes the settings to the top of the block.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
  return group;
}

QWidget* CTcInputPage::BuildColdJunction(QWidget* parent) {
  using namespace tc_input_layout;
  QGridLayout* grid = nullptr;
  QWidget* group = Block(parent, grid);
  struct Row {
    int button;
    const char* caption;
    int edit;
    bool readOnly;
  };
  // The two readings get read-only value boxes that only the page fills; the calibration
  // temperature is typed by the user and therefore gets an ordinary edit.
  const Row rows[] = {{kReadEnvTemp, "读环境温度", kEnvTempEdit, true},
                      {kReadEnvTempFloat, "读高精度环境温度", kEnvTempFloatEdit, true},
                      {kCalibrate, "校准温度", kCalibTempEdit, false}};
  int row = 0;
  for (const Row& r : rows) {
    grid->addWidget(kiv::form::button(r.button, QString::fromUtf8(r.caption), group), row, 0);
    QLineEdit* edit = r.readOnly ? kiv::form::valueEdit(r.edit, group, kTempW) : kiv::form::edit(r.edit, group, kTempW);
    grid->addWidget(edit, row, 1);
    // row advances only with the last of the three widgets, which keeps button, edit and unit on
    // one line.
    grid->addWidget(Label("℃", group), row++, 2);
  }
  grid->setRowStretch(row, 1);
  return group;
}

QWidget* CTcInputPage::BuildButtons(QWidget* parent) {
  using namespace tc_input_layout;
  return HRow(parent, {kiv::form::button(kDataFormat, QStringLiteral("数据格式配置"), parent),
                       kiv::form::button(kRestoreDisplay, QStringLiteral("恢复默认显示"), parent),
                       kiv::form::button(kExport, QStringLiteral("导出配置"), parent),
                       kiv::form::button(kImport, QStringLiteral("导入配置"), parent)});
}

void CTcInputPage::ConnectControls() {
  using namespace tc_input_layout;
  // ch is captured by value, so each box keeps its own channel number after the loop has ended.
  for (int ch = 0; ch < Channels(); ++ch)
    kiv::onClicked(this, kChecks[ch], [this, ch] { OnBnClickedChannelEnable(ch); });
  kiv::onClicked(this, kCopyEnableAll, [this] { OnBnClickedCopyEnableAll(); });
  if (CopiesHighHalf()) kiv::onClicked(this, kCopyEnableHigh, [this] { OnBnClickedCopyEnableHigh(); });
  // activated fires only on a user's choice, so selecting a row from code to show the module's
  // setting does not write it back. It also fires when the current row is picked again, which
  // repeats the write.
  connect(kiv::comboItem(this, kRange), &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
  connect(kiv::comboItem(this, kConvertMode), &QComboBox::activated, this, [this] { OnCbnSelchangeConvertMode(); });
  if (m_Model.adcRate)
    connect(kiv::comboItem(this, kAdcRate), &QComboBox::activated, this, [this] { OnCbnSelchangeAdcRate(); });
  // Without the option there is no box to connect, matching the condition in BuildModuleSettings.
  if (m_Model.burnoutOption) kiv::onClicked(this, kReadBurnout, [this] { OnBnClickedReadBurnout(); });
  kiv::onClicked(this, kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, kStop, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, kReadEnvTemp, [this] { OnBnClickedReadEnvTemp(); });
  kiv::onClicked(this, kReadEnvTempFloat, [this] { OnBnClickedReadEnvTempFloat(); });
  kiv::onClicked(this, kCalibrate, [this] { OnBnClickedCalibrateTemp(); });
  // Unlike activated on the combos, textChanged also fires when code sets the text, so the handler
  // runs for the page's own updates as well as for typing.
  connect(kiv::itemAs<QLineEdit>(this, kCalibTempEdit), &QLineEdit::textChanged, this, [this] { OnEnChangeCalibTemp(); });
  kiv::onClicked(this, kDataFormat, [this] { OnBnClickedDataFormat(); });
  kiv::onClicked(this, kRestoreDisplay, [this] { OnBnClickedRestoreDisplay(); });
  kiv::onClicked(this, kExport, [this] { OnBnClickedExportConfig(); });
  kiv::onClicked(this, kImport, [this] { OnBnClickedImportConfig(); });
}
