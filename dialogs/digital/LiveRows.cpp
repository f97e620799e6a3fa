/*
 * Builds the rows of live DI and DO channels and passes redraw requests down to them. The list
 * creates its rows through a callback, keeps them in channel order and forwards each refresh by
 * calling the rows directly; a row can also take the same two window messages itself. What a row
 * shows is left to its RefreshValues and RefreshParams overrides, while port, log and pictures
 * come from the LiveRowPage it holds.
 */
#include "dialogs/digital/LiveRows.h"

#include "core/CQMR8642K_RS485.h"
#include "core/OperationLog.h"
#include "core/PortRegistry.h"
#include "core/StatePictures.h"
#include "dialogs/digital/RowPictures.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QLayoutItem>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv::digital {

CLiveRow::CLiveRow(const LiveRowPage& page, int channel, QWidget* parent)
    : QWidget(parent), m_Page(page), m_nChannel(channel) {
  kiv::markDialogRoot(this);
}

LRESULT CLiveRow::onMessage(unsigned msg, WPARAM, LPARAM) {
  if (msg == WM_PAGE_REFRESH) RefreshValues();
  if (msg == WM_PARAM_REFRESH) RefreshParams();
  return 0;
}

kiv::form::Grid BuildChannelRow(QWidget* row, int groupId, const char* prefix, int channel,
                                std::span<const kiv::form::Column> columns) {
  auto* group = kiv::makeControl<QGroupBox>(groupId, QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(channel),
                                            row);
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  // Only channel 0 gets headings, so its cells sit one layout row lower than those of other
  // channels.
  kiv::form::Grid grid =
      kiv::form::channelGrid(group, columns, 1, {.first = channel, .hSpacing = 3, .headings = channel == 0});
  group->setLayout(grid.layout());
  grid.layout()->setContentsMargins(6, 2, 6, 4);
  // Fixed columns, the slack at the end, headings as wide as their column: the columns of all
  // rows line up.
  grid.layout()->setColumnStretch(int(columns.size()), 1);
  // Ignored drops the heading's width hint. Otherwise a long heading would widen its column in
  // channel 0's row alone, and the rows below would no longer line up with it.
  for (int c = 0; channel == 0 && c < int(columns.size()); ++c)
    if (QLayoutItem* head = grid.layout()->itemAtPosition(0, c))
      head->widget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return grid;
}

kiv::form::Grid CLiveRow::BuildRow(int groupId, const char* prefix, std::span<const kiv::form::Column> columns) {
  return BuildChannelRow(this, groupId, prefix, m_nChannel, columns);
}

// Call this after BuildRow: the frames are parented to layout->parentWidget(), which exists once
// the grid is set on its group box. Cell indices are turned into real layout columns first; cells
// found in columns 2 and 4 give a frame starting at 2 and spanning 3. gridRow(0) skips the heading
// row where there is one.
void CLiveRow::FrameColumns(const kiv::form::Grid& grid, std::span<const SColumnFrame> frames) {
  QGridLayout* layout = grid.layout();
  const auto columnOf = [layout](QWidget* cell) {
    int row = 0, column = 0, rows = 0, columns = 0;
    layout->getItemPosition(layout->indexOf(cell), &row, &column, &rows, &columns);
    return column;
  };
  for (const SColumnFrame& f : frames) {
    const int first = columnOf(grid.cell(0, f.first)), last = columnOf(grid.cell(0, f.last));
    auto* frame = kiv::makeControl<QGroupBox>(f.id, layout->parentWidget());
    layout->addWidget(frame, grid.gridRow(0), first, 1, last - first + 1);
    frame->lower();  // the cells stay on top and take the clicks
  }
}

// The handle is read from the port at each call, so a changed handle is picked up; -1 stands for
// no port.
int32_t CLiveRow::Handle() const { return m_Page.port ? m_Page.port->m_hDevice : -1; }

void CLiveRow::Log(const QString& text) const {
  if (m_Page.context.log) m_Page.context.log->Add(m_Page.model, m_Page.address, text);
  else kiv::LogThroughPort(m_Page.port, m_Page.model, m_Page.address, text);
}

kiv::StatePictures& CLiveRow::Pictures() const { return RowPictures(m_Page.context.pictures); }

CLiveRowList::CLiveRowList(QWidget* parent) : QWidget(parent) { kiv::markDialogRoot(this); }

// Meant to run once per list, since m_rows is only appended to and Row() uses the channel as its
// index. make must return a row for each channel, because the refresh loops dereference the
// pointers unchecked.
void CLiveRowList::Build(int frameId, int count, int spacing, const std::function<CLiveRow*(int, QWidget*)>& make) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* config = kiv::makeControl<QPushButton>(2196, QStringLiteral("参数配置"), this);
  layout->addWidget(config, 0, Qt::AlignLeft);
  auto* frame = kiv::makeControl<QGroupBox>(frameId, this);
  layout->addWidget(frame);
  layout->addStretch(1);
  auto* rows = new QVBoxLayout(frame);
  // The first row 10 pixels in from the frame's left edge and 2 from its right, the frame's
  // bottom 5 pixels below the last row.
  rows->setContentsMargins(10, 8, 2, 5);
  rows->setSpacing(spacing);
  // The clamp turns a count of 40 into 32 rows and a negative one into none.
  for (int ch = 0; ch < std::clamp(count, 0, kMaxRows); ++ch) {
    CLiveRow* row = make(ch, frame);
    rows->addWidget(row);
    m_rows.push_back(row);
  }
  connect(config, &QPushButton::clicked, this, [this] { OnBnClickedParamConfig(); });
}

// Channels outside the built rows give nullptr, so callers must check the result.
CLiveRow* CLiveRowList::Row(int channel) const {
  return channel >= 0 && channel < Count() ? m_rows[size_t(channel)] : nullptr;
}

void CLiveRowList::RefreshValues() {
  for (CLiveRow* row : m_rows) row->RefreshValues();
}

void CLiveRowList::RefreshParams() {
  for (CLiveRow* row : m_rows) row->RefreshParams();
}

LRESULT CLiveRowList::onMessage(unsigned msg, WPARAM, LPARAM) {
  if (msg == WM_PAGE_REFRESH) RefreshValues();
  if (msg == WM_PARAM_REFRESH) RefreshParams();
  return 0;
}

}  // namespace kiv::digital
