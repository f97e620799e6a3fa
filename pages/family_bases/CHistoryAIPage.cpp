// Layout, initialisation, control states, ranges, enables and display formats of the history
// pages; acquisition, histories and closing are in CHistoryAIAcquire.cpp.
#include "pages/family_bases/CHistoryAIPage.h"

#include "core/DataUnit.h"
#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "widgets/WaveSnapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {
namespace history_ai_page {
using namespace kiv::history_ai;
namespace form = kiv::form;

// Sizes in dialog units.
constexpr int kEnableW = 32;
constexpr int kRangeW = 78;
constexpr int kValueW = 52;
constexpr int kUnitW = 24;
constexpr int kResetW = 26;
constexpr int kEditW = 36;
// The wide pages' value and range columns, narrower to leave room for the copy-down buttons.
constexpr int kWideRangeW = 70;
constexpr int kWideValueW = 40;
constexpr int kTableWidthDlu = 420;  // the channel table beside the settings within the host at 1280x800
constexpr QSize kWaveFrameDlu(530, 170);
constexpr QSize kRecorderFrameDlu(300, 40);

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// These controls carry no caption of their own: the copy buttons show an arrow and the read boxes
// just a tick mark. OnInitDialog hangs these texts on them as tooltips.
struct Tool {
  int id;
  const char* text;
};
constexpr Tool kTools[] = {{ids::kEnableCopy, "采样使能向下复制"}, {ids::kRangeCopy, "量程向下复制"},
                           {ids::kResetAllMax, "历史最大值复位向下复制"}, {ids::kResetAllMin, "历史最小值复位向下复制"},
                           {ids::kReadValues, "读取采集值"},          {ids::kReadHistMax, "读取历史最大值"},
                           {ids::kReadHistMin, "读取历史最小值"}};
constexpr int kCopyIds[] = {ids::kEnableCopy, ids::kRangeCopy, ids::kResetAllMax, ids::kResetAllMin};
constexpr int kReadIds[] = {ids::kReadValues, ids::kReadHistMax, ids::kReadHistMin, ids::kReadAll};

void EnableAll(QWidget* page, std::span<const int> ids, bool on) {
  for (int id : ids) kiv::enableItem(page, id, on);
}
// Lets a caller pass ids in braces. The span looks into the list's own array, which lives until
// the call returns, so the span must not be kept.
void EnableAll(QWidget* page, std::initializer_list<int> ids, bool on) {
  EnableAll(page, std::span<const int>(ids.begin(), ids.size()), on);
}

// Gives the button the width of a reset button. BesideFirstCell overrides that width when the
// button goes beside channel 0's control instead of below the table.
QPushButton* CopyButton(int id, QWidget* parent) {
  auto* b = kiv::makeControl<QPushButton>(id, parent);
  b->setIcon(kiv::standardIcon(QStyle::SP_ArrowDown));
  b->setFixedWidth(kiv::dluX(b->font(), kResetW));
  return b;
}

}  // namespace history_ai_page
}  // namespace

// The channel count is the smaller of the module row's count and the number of value ids, so a
// lookup of a value edit by channel stays inside its list: 16 channels with 8 ids give a page of
// 8. The per-channel vectors get that size here, and the conversion and display code indexes them
// by channel without checking again.
CHistoryAIPage::CHistoryAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model),
      m_nChannels(std::min(row.channels.ai, int(model.ids->value.size()))) {
  using namespace history_ai_page;
  m_nDeviceType = row.code;
  const size_t n = size_t(m_nChannels);
  for (auto* v : {&m_nCodes, &m_nHistMaxCodes, &m_nHistMinCodes}) v->assign(n, 0);
  for (auto* v : {&m_fValues, &m_fMax, &m_fMin, &m_fHistMax, &m_fHistMin}) v->assign(n, 0.0f);
  m_strUnits.assign(n, QString());
  for (auto* v : {&m_Values, &m_HistMax, &m_HistMin}) v->assign(n, kiv::ReadText());
  m_Ranges.assign(n, {});
  m_nShowTypes.assign(n, kShowByRange);
  // Without lists of their own every combo offers the whole table.
  std::vector<int> all(model.ranges.size());
  for (size_t r = 0; r < all.size(); ++r) all[r] = int(r);
  // The lists hold row numbers of model.ranges, not range codes. With rangeLists set they start
  // empty, and FillRangeList builds each one when the channel's code is known.
  m_RangeLists.assign(n, model.rangeLists ? std::vector<int>{} : all);
}

const kiv::history_ai::SAIModuleAccess& CHistoryAIPage::Access() const { return AccessOf(m_Model); }
const kiv::SafeTimeRow& CHistoryAIPage::SafeTimeSetting() const { return SafeTimeOf(m_Model); }

// ---- template ----

void CHistoryAIPage::CreateControls(unsigned) {
  using namespace history_ai_page;
  QGroupBox* outer = form::outerGroup(this, m_strModel + QStringLiteral("(%1路模拟量输入)").arg(Channels()), ids::kCaption);
  auto* column = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  top->addLayout(left);
  top->addLayout(right);
  top->addStretch(1);
  BuildChannelTable(outer, left);
  // The recorder in a row of its own: beside the table with the settings it would pass the host.
  auto* recorder = kiv::makeControl<QGroupBox>(ids::kRecorderFrame, outer);
  recorder->setMinimumSize(kiv::dluToPixels(recorder->font(), kRecorderFrameDlu));
  // The empty layout attaches itself to the frame. MakePanels later adds the recorder panel
  // through the frame's layout(), which would be null without this line; the waveform frame below
  // gets one for the same reason.
  new QVBoxLayout(recorder);
  if (m_Model.settingsBelow) {
    // A table too wide for the settings beside it: they go below, beside the recorder.
    auto* bottom = new QHBoxLayout;
    column->addLayout(bottom);
    auto* settings = new QVBoxLayout;
    bottom->addLayout(settings);
    bottom->addWidget(recorder, 0, Qt::AlignTop);
    bottom->addStretch(1);
    BuildSettings(outer, settings);
  } else {
    BuildSettings(outer, right);
    column->addWidget(recorder, 0, Qt::AlignLeft);
  }
  auto* wave = kiv::makeControl<QGroupBox>(ids::kWaveFrame, outer);
  wave->setMinimumSize(kiv::dluToPixels(wave->font(), kWaveFrameDlu));
  new QVBoxLayout(wave);
  column->addWidget(wave, 1);
  // Comes last because the handlers are attached by looking controls up by id, so the table and
  // the settings must already be built.
  ConnectControls();
}

// Describes the table as a list of columns, lets AddColumns extend it, splits the channels into
// blocks and builds one grid for each. The copy-down buttons and read boxes are then placed in the
// first block, each under or over the column that shows the same id list.
void CHistoryAIPage::BuildChannelTable(QGroupBox* outer, QVBoxLayout* column) {
  using namespace history_ai_page;
  const SHistoryIds& id = *m_Model.ids;
  using form::Kind;
  // Combos offering their code's list are filled once the codes are read.
  auto fill = [this](QWidget* w, int) {
    if (m_Model.rangeLists) return;
    for (const SHistoryRange& r : m_Model.ranges) kiv::addComboItem(static_cast<QComboBox*>(w), Utf8(r.caption), r.code);
  };
  const int rangeW = m_Model.controlsAtTop ? kWideRangeW : kRangeW;
  const int valueW = m_Model.controlsAtTop ? kWideValueW : kValueW;
  std::vector<form::Column> columns = {
      {.heading = "使能", .kind = Kind::Check, .width = kEnableW, .ids = id.enable,
       .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }},
      {.heading = "量程", .kind = Kind::Combo, .width = rangeW, .ids = id.range, .init = fill},
      {.heading = "采集值", .kind = Kind::Value, .width = valueW, .ids = id.value},
      {.heading = "单位", .kind = Kind::Value, .width = kUnitW, .ids = id.unit},
      {.heading = "历史最大值", .kind = Kind::Value, .width = valueW, .ids = id.histMax},
      {.heading = "", .kind = Kind::Button, .width = kResetW, .ids = id.resetMax, .text = "复位"},
      {.heading = "历史最小值", .kind = Kind::Value, .width = valueW, .ids = id.histMin},
      {.heading = "", .kind = Kind::Button, .width = kResetW, .ids = id.resetMin, .text = "复位"},
  };
  // Must run before the width is summed and before ColumnOf is used, so that added columns count
  // in the block width and the column numbers match the finished table.
  AddColumns(columns);
  // Blocks side by side, each with its headings, when they fit beside the settings; else one block.
  // The first holds the copy-down row.
  int blockWidth = 4 * int(columns.size() - 1);
  for (const form::Column& c : columns) blockWidth += c.width;
  // Rounds up, so a part-filled block still counts: 16 channels with blockRows 8 give (16 + 7) / 8
  // = 2 blocks, and 17 channels give 3. A blockRows of 0 means one block.
  const int count = m_Model.blockRows > 0 ? (Channels() + m_Model.blockRows - 1) / m_Model.blockRows : 1;
  // The eight standard columns at normal widths sum to 342, and seven gaps of 4 make 370. One
  // block fits the limit of 420, but two need 740, so 16 channels in two blocks would fall back to
  // a single block of 16.
  const int perBlock = count * blockWidth <= kTableWidthDlu ? (Channels() + count - 1) / count : Channels();
  auto* blocks = new QHBoxLayout;
  form::Grid first;
  const int topRows = ReadBoxesAtTop() ? 1 : 0;
  for (int from = 0; from < Channels(); from += perBlock) {
    form::Grid grid =
        form::channelGrid(outer, columns, std::min(perBlock, Channels() - from), {.first = from, .topRows = topRows});
    auto* block = new QVBoxLayout;
    block->addLayout(grid.layout());
    block->addStretch(1);
    blocks->addLayout(block);
    // Kept after the loop because the copy-down buttons and read boxes are placed in the first
    // block alone, even when the channels spread over several.
    if (from == 0) first = grid;
  }
  // The copy-down buttons and the read boxes: below the first block under their columns, or the
  // boxes over their columns and the buttons beside channel 0's controls.
  QGridLayout* g = first.layout();
  // Channel rows count from 0, so asking for the row of index count() gives the one just below the
  // last channel of the first block.
  const int row = first.gridRow(first.count());
  // Each control is paired with the id list of the column it belongs to, not with a column number,
  // so columns inserted by AddColumns cannot shift it to the wrong place.
  const std::pair<QWidget*, std::span<const int>> below[] = {
      {CopyButton(ids::kEnableCopy, outer), id.enable},
      {CopyButton(ids::kRangeCopy, outer), id.range},
      {kiv::makeControl<QCheckBox>(ids::kReadValues, outer), id.value},
      {kiv::makeControl<QCheckBox>(ids::kReadHistMax, outer), id.histMax},
      {CopyButton(ids::kResetAllMax, outer), id.resetMax},
      {kiv::makeControl<QCheckBox>(ids::kReadHistMin, outer), id.histMin},
      {CopyButton(ids::kResetAllMin, outer), id.resetMin},
  };
  for (const auto& [w, idsOf] : below) {
    const int col = ColumnOf(columns, idsOf);
    const bool box = qobject_cast<QCheckBox*>(w) != nullptr;
    if (box && ReadBoxesAtTop())
      g->addWidget(w, 0, col, Qt::AlignHCenter);
    else if (!box && m_Model.controlsAtTop)
      BesideFirstCell(first, col, w);
    else
      g->addWidget(w, row, col, box ? Qt::AlignHCenter : Qt::Alignment());
  }
  AddBelowTable(outer, g, row, columns);
  column->addLayout(blocks);
  column->addStretch(1);
}

void CHistoryAIPage::BuildSettings(QGroupBox* outer, QVBoxLayout* column) {
  using namespace history_ai_page;
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  auto withLabel = [outer](QWidget* w, const char* after) -> QWidget* {
    auto* box = new QWidget(outer);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(w);
    row->addWidget(new QLabel(Utf8(after), box));
    row->addStretch(1);
    return box;
  };
  form::labelledRow(grid, 0, QStringLiteral("读数间隔"), {withLabel(form::edit(ids::kInterval, outer, kEditW), "ms")});
  kiv::safeTimeRow(grid, 1, outer, SafeTimeSetting());
  std::vector<std::pair<int, const char*>> buttons = {{ids::kStart, "开始采集"},       {ids::kStop, "停止采集"},
                                                      {ids::kDataFormat, "数据格式配置"}, {ids::kRestore, "恢复默认显示"}};
  // Without the command its number may be a channel control's (1358 on the wide templates).
  if (m_Model.calibration) buttons.push_back({ids::kCalibrate, "数据校准"});
  AddSettingsButtons(buttons);
  // Below the table the buttons go three to a row.
  const int perRow = m_Model.settingsBelow ? 3 : 1;
  auto* buttonGrid = perRow > 1 ? new QGridLayout : grid;
  // r is the next row of the settings grid and k the running number of the button. In the
  // three-to-a-row form k alone places it: the fifth button has k = 4 and lands in row 4 / 3 = 1,
  // column 4 % 3 = 1, while r stays at 3.
  int r = 3, k = 0;
  for (const auto& [bid, text] : buttons) {
    if (perRow > 1)
      buttonGrid->addWidget(form::button(bid, Utf8(text), outer), k / perRow, k % perRow);
    else
      grid->addWidget(form::button(bid, Utf8(text), outer), r++, 0, 1, 2);
    ++k;
  }
  // The button grid takes one settings row across both columns, so the read-all box and the
  // snapshot button follow below it as they do in the single-column form.
  if (perRow > 1) grid->addLayout(buttonGrid, r++, 0, 1, 2);
  grid->addWidget(kiv::makeControl<QCheckBox>(ids::kReadAll, QStringLiteral("全部读取"), outer), r++, 0, 1, 2);
  auto* snap = form::button(ids::kSnapshot, QStringLiteral("波形\n快照"), outer);
  snap->setIcon(WaveSnapshotIcon());
  grid->addWidget(snap, r++, 0, 1, 2);
  // The eight-channel templates keep both buttons hidden.
  kiv::showItem(this, ids::kSnapshot, m_Model.snapshotShown);
  // The condition matters here too: without calibration the same number may find a channel
  // control, which would then be hidden.
  if (m_Model.calibration) kiv::showItem(this, ids::kCalibrate, false);
  column->addStretch(1);
}

void CHistoryAIPage::ConnectControls() {
  using namespace history_ai_page;
  const SHistoryIds& id = *m_Model.ids;
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // The handlers capture the channel by value because they run long after the loop variable is
    // gone.
    kiv::onClicked(this, id.enable[i], [this, ch] { OnBnClickedChannelEnable(ch); });
    // Qt emits activated when the user picks an entry, not when code changes the combo.
    // FillRangeList can therefore clear and refill the list without setting off a range change.
    connect(kiv::comboItem(this, id.range[i]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeRange(ch); });
    kiv::onClicked(this, id.resetMax[i], [this, ch] { OnBnClickedResetHistMax(ch); });
    kiv::onClicked(this, id.resetMin[i], [this, ch] { OnBnClickedResetHistMin(ch); });
  }
  kiv::onClicked(this, ids::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, ids::kStop, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, ids::kEnableCopy, [this] { OnBnClickedEnableCopyDown(); });
  kiv::onClicked(this, ids::kRangeCopy, [this] { OnBnClickedRangeCopyDown(); });
  kiv::onClicked(this, ids::kResetAllMax, [this] { OnBnClickedResetAllHistMax(); });
  kiv::onClicked(this, ids::kResetAllMin, [this] { OnBnClickedResetAllHistMin(); });
  kiv::onClicked(this, ids::kReadAll, [this] { OnBnClickedReadAll(); });
  kiv::onClicked(this, ids::kDataFormat, [this] { OnBnClickedDataFormat8(); });
  kiv::onClicked(this, ids::kRestore, [this] { OnBnClickedRestoreDisplay(); });
  if (m_Model.snapshot) kiv::onClicked(this, ids::kSnapshot, [this] { OnBnClickedWaveSnapshot(); });
  if (m_Model.calibration) kiv::onClicked(this, ids::kCalibrate, [this] { OnBnClickedCalibrate(); });
}

// The three extension points of the builders do nothing here. BuildChannelTable calls the first
// before it measures the table and the second after the copy-down row is placed; BuildSettings
// calls the third before it lays out the buttons.
void CHistoryAIPage::AddColumns(std::vector<kiv::form::Column>&) {}
void CHistoryAIPage::AddBelowTable(QWidget*, QGridLayout*, int, std::span<const kiv::form::Column>) {}
void CHistoryAIPage::AddSettingsButtons(std::vector<std::pair<int, const char*>>&) {}

// Channel 0's control of the column and w side by side in its cell.
void CHistoryAIPage::BesideFirstCell(const kiv::form::Grid& grid, int column, QWidget* w) {
  QWidget* cell = grid.cell(0, column);
  QGridLayout* g = grid.layout();
  // The control leaves the grid before it goes into the new pair, which then takes over the same
  // cell. Left in place, the grid and the inner layout would both try to position it.
  g->removeWidget(cell);
  auto* pair = new QWidget(cell->parentWidget());
  auto* line = new QHBoxLayout(pair);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(2);
  line->addWidget(cell);
  // Beside a cell the button is no wider than its arrow, so the columns keep their width.
  w->setFixedWidth(w->sizeHint().height());
  line->addWidget(w);
  g->addWidget(pair, grid.gridRow(0), column);
}

// Compares where the id lists start, not what they contain, so the caller must pass the very list
// the column was built with. An equal list stored elsewhere is not found and gives -1.
int CHistoryAIPage::ColumnOf(std::span<const kiv::form::Column> columns, std::span<const int> idList) {
  for (size_t c = 0; c < columns.size(); ++c)
    if (columns[c].ids.data() == idList.data()) return int(c);
  return -1;
}

// ---- initialisation ----

bool CHistoryAIPage::OnInitDialog() {
  using namespace history_ai_page;
  // The page base's tooltip is not made here: the page has its own.
  if (!FindPort()) return false;
  // Locks the inputs and fills in the default options first. They stay locked until
  // OnPageParamsRead moves the page to state 1, so the user cannot act on settings that have not
  // been read.
  SetControlState(0);
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  for (const Tool& t : kTools) m_ToolTip.AddTool(kiv::item(this, t.id), Utf8(t.text));
  MakePanels();
  // Follows MakePanels because the handler of the result ends in UpdateWaveRange, which does
  // nothing while the waveform panel is missing.
  StartParamRead();
  return true;
}

void CHistoryAIPage::MakePanels() {
  using namespace history_ai_page;
  m_pWaveForm = new CDialogWaveForm(Channels(), 0, 0, kFullScale, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  m_pSaveData = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveData->Create(IDD_SAVE_DATA_CSV, this);
  for (auto [panel, frameId] : {std::pair<QWidget*, int>{m_pWaveForm, ids::kWaveFrame}, {m_pSaveData, ids::kRecorderFrame}}) {
    // Adding a panel to the frame's layout also makes it a child of that frame, so from here on
    // the frame owns it and Qt deletes the two together.
    kiv::itemAs<QGroupBox>(this, frameId)->layout()->addWidget(panel);
    panel->show();
  }
}

// Reads safe time, ranges, enables and, on pages with alarms, the alarm settings in one pass of
// the worker. With again false it is the opening read, which logs its start and puts the page into
// the reading state. With again true it is the repeat that OnBnClickedStart asks for when
// something is still unread.
void CHistoryAIPage::StartParamRead(bool again) {
  using namespace history_ai_page;
  // Captures nothing and works from the snapshot it is handed, so the worker does not touch the
  // page's controls or its changing members. The result reaches the page through onRow.
  auto step = [](const SParamSnapshot& s, kiv::WorkerCycle& cycle) {
    const SHistoryAIModel& m = *s.model;
    const SAIModuleAccess& access = AccessOf(m);
    SParamResult r;
    if (!s.again) cycle.log(QStringLiteral("进行界面参数初始化......"));
    // The zeros are just buffer contents. When a call fails, FromCall yields a value that is not
    // read, so they are not mistaken for range code 0 or a disabled channel.
    std::vector<int32_t> ranges(size_t(s.channels), 0), enables(size_t(s.channels), 0);
    int32_t safeTime = 0;
    r.safeTime = kiv::FromCall(kiv::ReadSafeTime(s.handle, s.address, SafeTimeOf(m), &safeTime), safeTime);
    if (!r.safeTime) cycle.fail(QStringLiteral("获取安全通信时间失败"));
    r.ranges = kiv::FromCall(access.ranges(s.handle, s.address, ranges.data(), 0, s.channels - 1), std::move(ranges));
    if (!r.ranges) cycle.fail(QString::fromUtf8(m.texts.rangesReadFailure));
    // Unlike the other calls, this one returns the number of reads that failed, so 0 means
    // success. One failure makes the whole set of enables count as not read.
    const int failed = access.readEnables(s.handle, s.address, s.channels, enables.data());
    r.enables = kiv::FromCall(failed == 0, std::move(enables));
    if (failed > 0) cycle.fail(QString::fromUtf8(m.texts.enablesReadFailure));  // one row, however many reads failed
    if (s.alarms) ReadAlarmParams(s, r.alarm, cycle);
    return r;
  };
  // The reader and its handler are made once and serve later passes too, so the handler looks at
  // the page's current flags instead of capturing the again of the first call.
  if (!m_pParamThread) {
    m_pParamThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, step);
    m_pParamThread->onRow([this](const SParamResult& r) {
      OnPageParamsRead(r);
      // A repeat pass does not begin the reading state, hence the test before ending it.
      if (kiv::IsReading(this)) kiv::EndReading(this);
      if (!m_bStartAfterParams) {
        Log(QStringLiteral("结束界面初始化......"));
        return;
      }
      // Cleared before the start so that a later parameter pass does not start acquisition by
      // itself. DestroyWindow clears it as well, before it finishes this thread. The reads are not
      // checked again here: a channel whose range is still unread goes into the snapshot with
      // known set to false.
      m_bStartAfterParams = false;
      StartAcquisition();
    });
  }
  if (!again) kiv::BeginReading(this);  // until the module's settings are shown
  m_pParamThread->start({.again = again, .handle = Handle(), .address = m_nAddress, .channels = Channels(),
                         .alarms = m_Model.alarms, .average = AveragingModule(), .model = &m_Model});
}

int CHistoryAIPage::ReadChannelEnables(int32_t h, int32_t a, int nChannels, int32_t* flags) {
  using namespace history_ai_page;
  return kNamedAICalls.readEnables(h, a, nChannels, flags);
}

int CHistoryAIPage::WriteChannelEnables(int32_t h, int32_t a, int nChannels, const int32_t* flags) {
  using namespace history_ai_page;
  return kNamedAICalls.writeEnables(h, a, nChannels, flags);
}

LRESULT CHistoryAIPage::OnPageParamsRead(const kiv::history_ai::SParamResult& params) {
  using namespace history_ai_page;
  // A failed read leaves its member as it was; what was never read shows empty.
  m_SafeTime = m_SafeTime.Refreshed(params.safeTime);
  for (size_t i = 0; i < m_Ranges.size(); ++i)
    m_Ranges[i] = m_Ranges[i].Refreshed(params.ranges.Map([i](const std::vector<int32_t>& codes) {
      // A channel beyond the end of the returned list counts as not read, so Refreshed keeps the
      // range it had.
      return i < codes.size() ? kiv::ReadOf(codes[i]) : kiv::ReadValue<int32_t>();
    }));
  m_Enables = m_Enables.Refreshed(params.enables);
  ShowSafeTimeRead();
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // A module without a range on a channel leaves the page unusable (it stays as it opened).
    if (m_Model.zeroRangeStops && m_Ranges[i].ValueOr(kNoRangeCode) == 0) return 0;
    // Needs the refreshed range from the loop above and sets the unit and limits that Scale and
    // the waveform range use later.
    if (Enabled(ch)) RangeLimits(ch);
    if (m_Model.rangeLists) FillRangeList(ch);
    // Readings converted by the ranges before are not the module's now.
    m_Values[i] = m_HistMax[i] = m_HistMin[i] = kiv::ReadText();
    ShowChannelRead(ch);
  }
  ShowMoreParams(params);
  // Follows the loop because it compares the ranges and copies the limits that were set there.
  UpdateWaveRange();
  SetControlState(1);
  return 0;
}

// ---- control states ----

void CHistoryAIPage::SetControlState(int nMode) {
  using namespace history_ai_page;
  // Mode 0 is the page as it opens, 1 follows a parameter read, 2 is acquisition running and 3
  // follows a Stop. Settings are open in 1 and 3, the idle modes, and the Stop button in 2 alone.
  const SHistoryIds& id = *m_Model.ids;
  m_nControlState = nMode;
  const bool idle = nMode == 1 || nMode == 3;
  EnableAll(this, {ids::kStart, ids::kInterval, ids::kSafeTime, ids::kSetSafeTime, ids::kDataFormat, ids::kRestore,
                   ids::kRangeCopy}, idle);
  kiv::enableItem(this, ids::kStop, nMode == 2);
  for (auto span : {id.range, id.enable}) EnableAll(this, span, idle);
  EnableAll(this, kReadIds, idle);
  // Reset buttons are decided here for modes 0 and 1 only. StartAcquisition switches them on after
  // entering mode 2, and OnBnClickedStop switches them off after mode 3 unless the page has
  // alarms, so those calls must stay after SetControlState.
  if (nMode == 0 || nMode == 1) {
    EnableAll(this, kCopyIds, nMode == 1);
    EnableResetButtons(nMode == 1);
  }
  if (nMode == 3) kiv::enableItem(this, ids::kEnableCopy, true);
  // What follows sets defaults. Running it in the later modes would overwrite the interval and the
  // read choices the user has made.
  if (nMode != 0) return;
  // The page's own options; what the module gives shows as the page holds it (nothing read yet).
  kiv::setItemText(this, ids::kInterval, QString::number(kDefaultIntervalMs));
  for (int box : kReadIds) kiv::setCheck(this, box, kiv::BST_CHECKED);
  ShowReadFields();
}

void CHistoryAIPage::EnableResetButtons(bool bEnable) {
  using namespace history_ai_page;
  const SHistoryIds& id = *m_Model.ids;
  // The id lists may be longer than this module's channel count, so only the leading part is
  // touched. span::first requires the list to hold at least that many ids.
  EnableAll(this, id.resetMax.first(size_t(Channels())), bEnable);
  EnableAll(this, id.resetMin.first(size_t(Channels())), bEnable);
  EnableAll(this, {ids::kResetAllMax, ids::kResetAllMin}, bEnable);
}

// ---- conversion and waveform range ----

kiv::history_ai::SChannelScale CHistoryAIPage::Scale(int nChannel) const {
  // Gathers what one code needs for its conversion. ConvertCodes uses it on the page, and
  // StartAcquisition copies one per channel into the worker's snapshot, so a format changed during
  // a run does not alter the copy already handed over.
  const size_t i = size_t(nChannel);
  return {.range = m_Ranges[i].ValueOr(kNoRangeCode), .showType = m_nShowTypes[i], .max = m_fMax[i], .min = m_fMin[i], .known = RangeRead(nChannel)};
}

// Returns one text per channel whatever the input: a failed read, a short list or an unconvertible
// code leaves the entries concerned not read. The optional values array must have room for
// Channels() floats and is left untouched when the read failed. Texts carry the time of the read,
// not of the conversion.
std::vector<kiv::ReadText> CHistoryAIPage::ConvertCodes(const kiv::ReadValue<std::vector<int32_t>>& codes, float* values) const {
  std::vector<kiv::ReadText> texts(static_cast<size_t>(Channels()));
  if (!codes) return texts;
  for (int ch = 0; ch < Channels() && size_t(ch) < codes.Value().size(); ++ch) {
    QString text;
    const float value = ConvertCode(m_Model, m_nDeviceType, Scale(ch), codes.Value()[size_t(ch)], text);
    if (values) values[ch] = value;
    // A code no range converts gives no reading.
    if (!text.isEmpty()) texts[size_t(ch)] = kiv::ReadText::Of(text, codes.Time());
  }
  return texts;
}

// Looks at the tick on the screen, not at the enables read from the module. The cast is there
// because isChecked takes a non-const widget; nothing is changed through it.
bool CHistoryAIPage::ChannelChecked(int nChannel) const {
  return kiv::isChecked(const_cast<CHistoryAIPage*>(this), m_Model.ids->enable[size_t(nChannel)]) == kiv::BST_CHECKED;
}

// Besides answering, it stores the first ticked channel in m_nFirstEnabled, which UpdateWaveRange
// uses next. With channels 2 and 5 ticked and equal ranges it returns true and stores 2; with
// different ranges it returns false and still stores 2. With nothing ticked it returns false and
// keeps the earlier number.
bool CHistoryAIPage::CheckEnabledChannelsSameRange() {
  int first = -1;
  for (int ch = 0; ch < Channels(); ++ch) {
    if (!ChannelChecked(ch)) continue;
    if (!RangeRead(ch)) return false;  // the axis of raw codes
    if (first < 0) {
      first = ch;
      m_nFirstEnabled = ch;
    } else if (m_Ranges[size_t(ch)] != m_Ranges[size_t(first)]) {
      return false;
    }
  }
  return first >= 0;
}

void CHistoryAIPage::UpdateWaveRange() {
  using namespace history_ai_page;
  if (!m_pWaveForm) return;
  for (int ch = 0; ch < Channels(); ++ch) {
    // Only the low byte of the enable value counts: 1 switches the trace on, while 0x100 masks to
    // 0 and switches it off.
    if (m_Enables) m_pWaveForm->EnableChannel(ch, (Enabled(ch) & 0xFF) != 0);
    else m_pWaveForm->ShowChannelUnread(ch, false);
  }
  // Has to run before m_nFirstEnabled is read on the next line, since it is what updates it.
  const bool same = CheckEnabledChannelsSameRange();
  const size_t f = size_t(m_nFirstEnabled);
  // The formats of all channels are compared, ticked or not, so one differing format on an
  // unticked channel is enough to give the raw axis.
  const bool sameFormat = std::all_of(m_nShowTypes.begin(), m_nShowTypes.end(), [&](int t) { return t == m_nShowTypes[f]; });
  // When same is true, channel f is ticked and its range was read, so Value() has something to
  // return.
  if (same && sameFormat)
    m_WaveRange = {.nMode = m_nShowTypes[f], .nReserved1 = m_Ranges[f].Value(), .nReserved2 = int32_t(m_nDeviceType),
                   .fMax = m_fMax[f], .fMin = m_fMin[f]};
  else
    m_WaveRange.nMode = kShowRaw;
  // Sent, not posted: the panel takes its copy before the record changes again.
  kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// Part of the check in OnBnClickedStart: one unread range, even on a disabled channel, makes Start
// read the parameters again first.
bool CHistoryAIPage::RangesRead() const {
  return std::all_of(m_Ranges.begin(), m_Ranges.end(), [](const kiv::ReadValue<int32_t>& r) { return r.IsRead(); });
}

// Turns the ranges into plain codes with kNoRangeCode standing for a channel not read. TakeRanges
// does the reverse, so an unread channel survives the round trip as unread.
std::vector<int32_t> CHistoryAIPage::RangeCodes() const {
  std::vector<int32_t> codes(m_Ranges.size());
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = m_Ranges[i].ValueOr(kNoRangeCode);
  return codes;
}

void CHistoryAIPage::TakeRanges(const std::vector<int32_t>& codes) {
  for (size_t i = 0; i < m_Ranges.size() && i < codes.size(); ++i)
    m_Ranges[i] = codes[i] == kNoRangeCode ? kiv::ReadValue<int32_t>() : kiv::ReadOf(codes[i]);
}

// Sets the unit and limits from the channel's current range, so it has to be called again whenever
// that range changes. They come from GetRangeLimits or, with tableLimits, from the model's own
// table.
void CHistoryAIPage::RangeLimits(int nChannel) {
  using namespace history_ai_page;
  const size_t i = size_t(nChannel);
  if (!RangeRead(nChannel)) {  // no unit or limits of a range the module was not asked for
    m_strUnits[i].clear();
    m_fMin[i] = m_fMax[i] = 0;
    return;
  }
  if (!m_Model.tableLimits) {
    GetRangeLimits(uint32_t(m_Ranges[i].Value()), m_fMin[i], m_fMax[i], m_strUnits[i]);
    return;
  }
  // A code without a row of limits: no unit (its values have no text either).
  const int row = RangeRow(m_Model.ranges, m_Ranges[i].Value());
  // Only the unit is cleared for an unknown code; the limits stay as they were.
  if (row < 0) {
    m_strUnits[i].clear();
    return;
  }
  // A row without a unit changes neither the unit nor the limits.
  if (!m_Model.ranges[size_t(row)].unit) return;
  const SHistoryRange& r = m_Model.ranges[size_t(row)];
  m_fMin[i] = r.min;
  m_fMax[i] = r.max;
  m_strUnits[i] = Utf8(r.unit);
}

// Gives the position in the channel's own list, not the row in the table: with a list of rows 4, 5
// and 6, the code of row 5 gives 1. A code the list does not offer gives -1.
int CHistoryAIPage::RangePosition(int nChannel, int32_t code) const {
  const std::vector<int>& list = RangeList(nChannel);
  for (size_t p = 0; p < list.size(); ++p)
    if (m_Model.ranges[size_t(list[p])].code == code) return int(p);
  return -1;
}

// Offers the ranges that share a group with the channel's current one. The list and the combo are
// filled in the same order, so a position in one is valid in the other, as RangePosition relies
// on. An unread or unknown code has no row and leaves both empty.
void CHistoryAIPage::FillRangeList(int nChannel) {
  using namespace history_ai_page;
  std::vector<int>& list = m_RangeLists[size_t(nChannel)];
  list.clear();
  const int row = m_Ranges[size_t(nChannel)].Map([this](int32_t code) { return RangeRow(m_Model.ranges, code); }).ValueOr(-1);
  if (row >= 0)
    for (size_t r = 0; r < m_Model.ranges.size(); ++r)
      if (m_Model.ranges[r].group == m_Model.ranges[size_t(row)].group) list.push_back(int(r));
  QComboBox* combo = kiv::comboItem(this, m_Model.ids->range[size_t(nChannel)]);
  combo->clear();
  for (int r : list) kiv::addComboItem(combo, Utf8(m_Model.ranges[size_t(r)].caption), m_Model.ranges[size_t(r)].code);
}

void CHistoryAIPage::OnBnClickedReadAll() {
  using namespace history_ai_page;
  // Reduces the box to two states, so anything other than checked clears the others.
  const int state = kiv::isChecked(this, ids::kReadAll) == kiv::BST_CHECKED ? kiv::BST_CHECKED : kiv::BST_UNCHECKED;
  for (int box : kReadIds) kiv::setCheck(this, box, state);
  // The flags are set along with the boxes because ResetAllHistory tests them before another
  // Start. BuildCsvHeader takes them from the boxes again when acquisition begins.
  m_bReadValues = m_bReadHistMax = m_bReadHistMin = state == kiv::BST_CHECKED ? 1 : 0;
}
