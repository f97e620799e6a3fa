// The meter base's layout helpers: the usual template, the phase, line and value groups, the
// precision combo and the recorder's frame.
#include "pages/family_bases/CEnergyMeterPage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {
namespace energy_meter_layout {

using namespace kiv::energy;
namespace form = kiv::form;

}  // namespace energy_meter_layout
}  // namespace

// ---- layout helpers ----

void CEnergyMeterPage::OnClickDo(int id, std::function<void()> f) {
  // The test sits inside the lambda, so it is made at each click and not when connecting: controls
  // can be wired before the page has its port. The lambda owns f by move, so whatever f captures
  // has to live as long as the page's connection.
  kiv::onClicked(this, id, [this, f = std::move(f)] {
    if (m_pPort) f();  // a page without its port does nothing
  });
}

// Controls are created first and placed afterwards, because the same widgets go either into a
// settings column or into a band above the values. Visibility is set once they exist, then the
// value groups and the recorder frame follow. The call belongs to page set-up: a second one would
// create every id again.
void CEnergyMeterPage::BuildMeterTemplate(const kiv::energy::SMeterTemplate& t) {
  using namespace energy_meter_layout;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(t.title), ids::kTitle);
  auto* layout = new QVBoxLayout(outer);
  // The ranges and ratios with their button, then the precision and start/stop: a band over the
  // values (two lines: with both ratios shown one line is past the host's width), or, in a titled
  // group, the first column left of them, one setting a row.
  QGroupBox* column = t.settingsTitle ? new QGroupBox(QString::fromUtf8(t.settingsTitle), outer) : nullptr;
  // Parent of all settings controls, in both arrangements; only the placing further down depends
  // on column.
  QWidget* host = column ? static_cast<QWidget*>(column) : outer;
  auto unit = [host](const char* text) { return new QLabel(QString::fromUtf8(text), host); };
  struct Setting {
    QLabel* label;
    QWidget* field;
    const char* unit;
  };
  // The order here is the order on screen. A null unit means no third cell, which both placing
  // branches test.
  std::vector<Setting> rows = {
      {new QLabel(QStringLiteral("电压量程"), host), form::edit(ids::kVoltageRange, host, 40), "V"},
      {new QLabel(QStringLiteral("电流量程"), host), form::edit(ids::kCurrentRange, host, 40), "A"},
      {kiv::makeControl<QLabel>(ids::kCtLabel, QStringLiteral("电流变比"), host), form::edit(ids::kCtRatio, host, 40),
       nullptr}};
  // The voltage ratio's ids come from the template while the current ratio's are fixed, so later
  // code has to take them from t as well.
  if (t.ptRatio)
    rows.push_back({kiv::makeControl<QLabel>(t.ptLabel, QStringLiteral("电压变比"), host), form::edit(t.ptEdit, host, 40),
                    nullptr});
  QPushButton* setRange = form::button(ids::kSetRange, QString::fromUtf8(t.setRangeText), host);
  // In the band, precision is this same layout, so the precision list and the start/stop buttons
  // share one line. In the column they are two layouts and each needs its own addLayout.
  auto* acquisition = new QHBoxLayout;
  // In the column the precision's list goes under its caption, as narrow as the settings.
  QBoxLayout* precision = column ? static_cast<QBoxLayout*>(new QVBoxLayout) : acquisition;
  AddPrecisionCombo(precision, host);
  acquisition->addLayout(MakeStartStop(host));
  // Filled only with environmentInSettings. The two later environment branches exclude that case,
  // so the reading ids are created once.
  std::vector<Setting> environment;  // in the column as narrow as its readings need
  if (t.environmentInSettings)
    for (const SValueRow& row : t.environment)
      environment.push_back({kiv::makeControl<QLabel>(row.labelId, QString::fromUtf8(row.caption), host),
                             form::valueEdit(row.id, host, column ? 48 : 70), nullptr});
  auto* settings = new QGridLayout;
  if (column) {
    settings->setHorizontalSpacing(kiv::dluX(host->font(), 2));  // beside three phases within the host
    int r = 0;
    // A field without a unit spans the unit's column too. The voltage range takes label 0, edit 1
    // and "V" 2; the current ratio takes label 0 and an edit over 1 and 2.
    auto put = [&](const Setting& s) {
      settings->addWidget(s.label, r, 0);
      settings->addWidget(s.field, r, 1, 1, s.unit ? 1 : 2, Qt::AlignLeft);
      if (s.unit) settings->addWidget(unit(s.unit), r, 2);
      ++r;
    };
    for (const Setting& s : rows) put(s);
    // With both ratios the settings fill rows 0 to 3, so the button lands on row 4, the precision
    // on 5, start/stop on 6 and the environment from 7 on.
    settings->addWidget(setRange, r++, 1, 1, 2);
    settings->addLayout(precision, r++, 0, 1, 3);
    settings->addLayout(acquisition, r++, 0, 1, 3);
    for (const Setting& s : environment) put(s);
    // r is now the first unused row; it takes the spare height and keeps the settings together at
    // the top.
    settings->setRowStretch(r, 1);
    column->setLayout(settings);
  } else {
    // c runs over columns: the voltage range takes 0 to 2, the current range 3 to 5, the current
    // ratio 6 and 7, a voltage ratio 8 and 9, the button 10. The empty column 11 then stretches,
    // and the second line spans all 12, hence c + 1.
    int c = 0;
    for (const Setting& s : rows) {
      settings->addWidget(s.label, 0, c++);
      settings->addWidget(s.field, 0, c++);
      if (s.unit) settings->addWidget(unit(s.unit), 0, c++);
    }
    settings->addWidget(setRange, 0, c++);
    settings->setColumnStretch(c, 1);
    for (const Setting& s : environment) {
      acquisition->addWidget(s.label);
      acquisition->addWidget(s.field);
    }
    acquisition->addStretch(1);
    settings->addLayout(acquisition, 1, 0, 1, c + 1);
    layout->addLayout(settings);
  }
  // Items are looked up by id, so this has to follow their creation. The voltage ratio starts
  // hidden whatever the template says; ShowRatioRead with a label id reveals a ratio once the
  // module has given it.
  for (int id : {ids::kCtLabel, ids::kCtRatio}) kiv::showItem(this, id, t.ctVisible);
  if (t.ptRatio)
    for (int id : {t.ptLabel, t.ptEdit}) kiv::showItem(this, id, false);

  auto* values = new QHBoxLayout;
  if (column) values->addWidget(column);
  auto* side = new QVBoxLayout;
  // An empty singlePhase selects the three-phase form. The line-voltage group is then optional, as
  // MakeLineGroup returns null for rows without that quantity.
  if (t.singlePhase.empty()) {
    values->addLayout(MakePhaseGroups(outer, t.rows, true));
    if (QGroupBox* lines = MakeLineGroup(outer, t.rows, t.lineTitle)) side->addWidget(lines);
  } else {
    QGroupBox* one = MakeValueGroup(outer, QString(), t.singlePhase);
    // The cast holds because MakeValueGroup gives its box a QGridLayout. That grid's last row is
    // the empty stretching one, so rowCount() puts the button below it, at the bottom of the
    // group: five values use rows 0 to 4, the stretch is 5, the button 6.
    auto* grid = static_cast<QGridLayout*>(one->layout());
    grid->addWidget(form::button(ids::kClearPhase[0], QStringLiteral("清除电度值"), one), grid->rowCount(), 0, 1, 2);
    // A single-phase meter clears through phase A's button id and handler.
    OnClick(ids::kClearPhase[0], &CEnergyMeterPage::OnBnClickedClearEnergyPhaseA);
    values->addWidget(one);
  }
  if (!t.totals.empty()) {
    QGroupBox* totals = MakeValueGroup(outer, QString::fromUtf8(kTotalsGroupTitle), t.totals);
    if (t.clearAll) {
      auto* grid = static_cast<QGridLayout*>(totals->layout());
      grid->addWidget(form::button(ids::kClearAll, QStringLiteral("清除所有电度值"), totals), grid->rowCount(), 0, 1, 2);
      OnClick(ids::kClearAll, &CEnergyMeterPage::OnBnClickedClearAllEnergy);
    }
    side->addWidget(totals);
  }
  if (!t.environment.empty() && !t.environmentInSettings && t.environmentFramed)
    side->addWidget(MakeValueGroup(outer, QString::fromUtf8(kEnvironmentGroupTitle), t.environment));
  // Without a frame the labels and edits are children of the outer group itself.
  // ShowEnvironmentGroup relies on the frame's title to tell the two cases apart.
  if (!t.environment.empty() && !t.environmentInSettings && !t.environmentFramed) {
    auto* grid = new QGridLayout;
    AddValueRows(grid, outer, t.environment);
    side->addLayout(grid);
  }
  side->addStretch(1);
  values->addLayout(side);
  values->addStretch(1);
  layout->addLayout(values);
  // The frame stays empty here; MakeRecorder later finds it by id and puts the recorder into its
  // layout.
  QGroupBox* recorder = MakeRecorderFrame(outer);
  if (t.recorderTitle) recorder->setTitle(QString::fromUtf8(t.recorderTitle));
  layout->addWidget(recorder);
  layout->addStretch(1);
  OnClick(ids::kSetRange, &CEnergyMeterPage::OnBnClickedSetRange);
}

// The stop button's id comes from StopButtonId(), which SetAcquiringControls uses too, so both
// always address the same button. The returned layout has no parent yet; the caller must add it to
// one.
QLayout* CEnergyMeterPage::MakeStartStop(QWidget* parent) {
  using namespace energy_meter_layout;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(form::button(ids::kStart, QStringLiteral("开始采集"), parent));
  buttons->addWidget(form::button(StopButtonId(), QStringLiteral("停止采集"), parent));
  OnClick(ids::kStart, &CEnergyMeterPage::OnBnClickedStart);
  OnClick(StopButtonId(), &CEnergyMeterPage::OnBnClickedStop);
  return buttons;
}

// Builds one group per phase from the same rows, taking each row's id for that phase. A caller
// that passes connectClears as false has to wire the three clear buttons itself.
QHBoxLayout* CEnergyMeterPage::MakePhaseGroups(QWidget* parent, std::span<const kiv::energy::SPhaseRow> rows,
                                               bool connectClears) {
  using namespace energy_meter_layout;
  auto* groups = new QHBoxLayout;
  for (int p = 0; p < kPhases; ++p) {
    auto* box = new QGroupBox(QString::fromUtf8(kPhaseGroupTitles[p]), parent);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(kiv::dluX(font(), 4));
    grid->setVerticalSpacing(kiv::dluY(font(), 2));
    int r = 0;
    for (const SPhaseRow& row : rows) {
      // Skipped before r advances, so no gap is left in the grid. Its ids belong to MakeLineGroup,
      // and placing them here as well would create the same ids twice.
      if (row.quantity == q::kLineVoltage) continue;  // in the line-voltage group
      grid->addWidget(new QLabel(QString::fromUtf8(row.caption), box), r, 0);
      grid->addWidget(form::valueEdit(row.ids[size_t(p)], box, 70), r++, 1);
    }
    grid->addWidget(form::button(ids::kClearPhase[p], QStringLiteral("清除电度值"), box), r, 1);
    grid->setRowStretch(r + 1, 1);
    groups->addWidget(box);
  }
  if (connectClears) {
    OnClick(ids::kClearPhase[0], &CEnergyMeterPage::OnBnClickedClearEnergyPhaseA);
    OnClick(ids::kClearPhase[1], &CEnergyMeterPage::OnBnClickedClearEnergyPhaseB);
    OnClick(ids::kClearPhase[2], &CEnergyMeterPage::OnBnClickedClearEnergyPhaseC);
  }
  return groups;
}

QGroupBox* CEnergyMeterPage::MakeLineGroup(QWidget* parent, std::span<const kiv::energy::SPhaseRow> rows,
                                           const char* title) {
  using namespace energy_meter_layout;
  // The row's three ids, one per phase elsewhere, stand for the three line voltages here and pair
  // with kLineLabels by index.
  const SPhaseRow* lines = FindPhaseRow(rows, q::kLineVoltage);
  if (!lines) return nullptr;
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  auto* grid = new QGridLayout(box);
  for (int p = 0; p < kPhases; ++p) {
    grid->addWidget(kiv::makeControl<QLabel>(kLineLabelIds[p], QString::fromUtf8(kLineLabels[p]), box), p, 0);
    grid->addWidget(form::valueEdit(lines->ids[size_t(p)], box, 70), p, 1);
  }
  return box;
}

QGroupBox* CEnergyMeterPage::MakeValueGroup(QWidget* parent, const QString& caption,
                                            std::span<const kiv::energy::SValueRow> rows) {
  using namespace energy_meter_layout;
  auto* box = new QGroupBox(caption, parent);
  auto* grid = new QGridLayout(box);
  // The count returned is also the index of the first free row, which takes the spare height.
  grid->setRowStretch(AddValueRows(grid, box, rows), 1);
  return box;
}

// Fills from row 0, so it expects an empty grid, and returns the number of rows used. A label
// without a labelId gets no control id and cannot be shown or hidden by id.
int CEnergyMeterPage::AddValueRows(QGridLayout* grid, QWidget* parent, std::span<const kiv::energy::SValueRow> rows) {
  using namespace energy_meter_layout;
  int r = 0;
  for (const SValueRow& row : rows) {
    auto* label = new QLabel(QString::fromUtf8(row.caption), parent);
    if (row.labelId) kiv::setControlId(label, row.labelId);
    grid->addWidget(label, r, 0);
    grid->addWidget(form::valueEdit(row.id, parent, 70), r++, 1);
  }
  return r;
}

void CEnergyMeterPage::AddPrecisionCombo(QBoxLayout* line, QWidget* parent) {
  using namespace energy_meter_layout;
  auto* combo = kiv::makeControl<QComboBox>(ids::kPrecision, parent);
  // The item's position is the value sent to the module and stored as the precision, so the order
  // must not change and new items cannot be put in between.
  for (const char* text : {"0、1/10000 度", "1、1/1000 度", "2、1/100 度", "3、1/10 度", "4、1/1 度"})
    kiv::addComboItem(combo, QString::fromUtf8(text));
  // Needed after the items are added, since a QComboBox selects the first item it receives.
  kiv::setComboSelection(combo, -1);  // until the module's precision is read
  line->addWidget(new QLabel(QStringLiteral("电度精度"), parent));
  line->addWidget(combo);
  // activated fires on the user's choice only. Selecting an item from code, as when a read
  // precision is shown, therefore writes nothing to the module.
  connect(combo, &QComboBox::activated, this, [this] {
    if (m_pPort) OnCbnSelchangeEnergyPrecision();
  });
}

QGroupBox* CEnergyMeterPage::MakeRecorderFrame(QWidget* parent) {
  auto* frame = new QGroupBox(parent);
  // MakeRecorder uses this id and then the frame's layout without testing it, so the layout made
  // below has to stay.
  kiv::setControlId(frame, RecorderFrameId());
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(kiv::dluX(font(), 3), kiv::dluY(font(), 5), kiv::dluX(font(), 3), kiv::dluY(font(), 3));
  return frame;
}
