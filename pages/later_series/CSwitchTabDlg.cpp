/*
 * Builds a tab of relay output rows and, where the module has inputs, input rows, and keeps them
 * in step with states shared with the owning page. Create lays out the rows, connects the buttons
 * and then fills in the texts, so the controls exist before anything looks them up by id. The
 * states and the auto-read flags are reached through pointers in the page data. A read button only
 * flips its flag and calls a callback, and a show-data message redraws the rows whose flag is 1. A
 * click on an output switch talks to the module directly, through the page's handle and address.
 */
#include "pages/later_series/CSwitchTabDlg.h"

#include "core/OperationLog.h"
#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv::later_series {
// Only templateId is set for each model here; the other fields keep their defaults.
const SSwitchTabModel kSwitchTab339DK = {.templateId = 513};
const SSwitchTabModel kSwitchTab339DA = {.templateId = 521};
}  // namespace kiv::later_series

namespace {
namespace switch_tab_dlg {

using namespace kiv::later_series::switchids;
namespace form = kiv::form;
// The module type of the write's failure row: the family's text without its hyphen, on both pages.
const char* const kSwitchLogModel = "QMR339D-K";
constexpr int kRowHeight = 16;  // dialog units

// A group of channel rows with a read button under them.
QGroupBox* RowGroup(QWidget* parent, const char* title, std::initializer_list<form::Column> columns, int count,
                    int readId) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  auto* column = new QVBoxLayout(group);
  const form::Grid grid =
      form::channelGrid(group, columns, count, {.rowLabel = "[%1]", .rowHeight = kRowHeight, .vSpacing = 2});
  column->addLayout(grid.layout());
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(form::button(readId, QStringLiteral("开始读取"), group));
  buttons->addStretch(1);
  column->addLayout(buttons);
  // The stretch takes the spare height, so the rows and the button stay together at the top.
  column->addStretch(1);
  return group;
}
}  // namespace switch_tab_dlg
}  // namespace

CSwitchTabDlg::CSwitchTabDlg(const Model& model, CBaseDlgClass& page, const SPageData& data)
    : m_Model(model), m_Page(page), m_Data(data) {
  kiv::markDialogRoot(this);
}

int kiv::later_series::SwitchOutputs(const kiv::pages::PageRow& row) {
  using namespace switch_tab_dlg;
  // The count bounds every loop over the output id tables: a negative count becomes 0 and one
  // above the table's length is cut to it, so no index runs past the labels.
  return std::clamp(row.channels.do_, 0, int(std::size(kDOLabel)));
}
int kiv::later_series::SwitchInputs(const kiv::pages::PageRow& row) {
  using namespace switch_tab_dlg;
  return std::clamp(row.channels.di, 0, int(std::size(kDILabel)));
}
// The page must have a row by the time this is called, as the pointer is dereferenced unchecked.
int CSwitchTabDlg::Outputs() const { return kiv::later_series::SwitchOutputs(*m_Page.Row()); }
int CSwitchTabDlg::Inputs() const { return kiv::later_series::SwitchInputs(*m_Page.Row()); }

bool CSwitchTabDlg::Create(unsigned, QWidget* parent) {
  using namespace switch_tab_dlg;
  if (parent) setParent(parent);
  auto* row = new QHBoxLayout(this);
  kiv::StatePictures& pictures = m_Page.Pictures();
  auto switchPicture = [&pictures](QWidget* w, int) {
    auto* sw = static_cast<kiv::StatePicture*>(w);
    sw->setPictures(pictures.m_hbmSwitchOn, pictures.m_hbmSwitchOff, pictures.m_hbmDOUnknown);
    sw->setDoubleClick(kiv::StatePicture::DoubleClick::SecondClick);  // a bitmap push button
  };
  row->addWidget(RowGroup(this, "DO",
                          {{.heading = "通道", .kind = form::Kind::Value, .width = 34, .ids = kDOLabel},
                           {.heading = "描述", .kind = form::Kind::Value, .width = 60, .ids = kDODescription},
                           {.heading = "状态", .kind = form::Kind::Value, .width = 22, .ids = kDOState,
                            .align = Qt::AlignCenter},
                           {.heading = "", .kind = form::Kind::Picture, .width = 30, .height = 14, .ids = kDOSwitch,
                            .init = switchPicture}},
                          Outputs(), kReadDO),
                 0, Qt::AlignTop);
  // Without inputs the group and its read button are not made, which is why the click handler
  // below is connected under the same condition.
  if (Inputs() > 0)
    row->addWidget(RowGroup(this, "DI ",
                            {{.heading = "通道", .kind = form::Kind::Value, .width = 34, .ids = kDILabel},
                             {.heading = "描述", .kind = form::Kind::Value, .width = 60, .ids = kDIDescription},
                             {.heading = "状态", .kind = form::Kind::Value, .width = 22, .ids = kDIState,
                              .align = Qt::AlignCenter}},
                            Inputs(), kReadDI),
                   0, Qt::AlignTop);
  row->addStretch(1);
  for (int ch = 0; ch < Outputs(); ++ch) kiv::onClicked(this, kDOSwitch[ch], [this, ch] { OnSwitch(ch); });
  kiv::onClicked(this, kReadDO, [this] { OnReadButton(m_Data.doAutoRead, kReadDO); });
  if (Inputs() > 0) kiv::onClicked(this, kReadDI, [this] { OnReadButton(m_Data.diAutoRead, kReadDI); });
  return OnInitDialog();
}

bool CSwitchTabDlg::OnInitDialog() {
  using namespace switch_tab_dlg;
  for (int ch = 0; ch < Outputs(); ++ch) {
    kiv::setItemText(this, kDODescription[ch], QStringLiteral("继电器输出"));
    kiv::setItemText(this, kDOLabel[ch], QStringLiteral("DO[%1]").arg(ch));
    // Shows whatever the shared states already hold, so a tab made after a read starts with those
    // values.
    ShowOutput(ch);
  }
  for (int ch = 0; ch < Inputs(); ++ch) {
    kiv::setItemText(this, kDIDescription[ch], QStringLiteral("数字量输入"));
    kiv::setItemText(this, kDILabel[ch], QStringLiteral("DI[%1]").arg(ch));
    ShowInput(ch);
  }
  return true;
}

void CSwitchTabDlg::ShowOutput(int ch) {
  using namespace switch_tab_dlg;
  // Map runs the lambda only on states that were read, so an unread set is never indexed. A set
  // that was read must hold an entry for each output row.
  const kiv::ReadValue<bool> on = m_Data.doStates->Map([ch](const std::vector<uint8_t>& s) { return s[size_t(ch)] != 0; });
  kiv::ShowRead(this, kDOState[ch], on.Map([](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }));
  kiv::ShowRead(this, kDOSwitch[ch], on);
}

void CSwitchTabDlg::ShowInput(int ch) {
  using namespace switch_tab_dlg;
  kiv::ShowRead(this, kDIState[ch], m_Data.diStates->Map([ch](const std::vector<uint8_t>& s) {
    return s[size_t(ch)] ? QStringLiteral("开") : QStringLiteral("关");
  }));
}

LRESULT CSwitchTabDlg::onMessage(unsigned msg, WPARAM, LPARAM) {
  return msg == WM_PAGE_SHOW_DATA ? OnShowData() : 0;
}

LRESULT CSwitchTabDlg::OnShowData() {
  // The input flag may be null, whereas the output flag must always be set. A flag of 0 leaves its
  // rows showing their last drawn values.
  if (m_Data.diAutoRead && *m_Data.diAutoRead == 1)
    for (int ch = 0; ch < Inputs(); ++ch) ShowInput(ch);
  if (*m_Data.doAutoRead == 1)
    for (int ch = 0; ch < Outputs(); ++ch) ShowOutput(ch);
  return 0;
}

// A click writes the channel's other state; a refused write leaves the state read. Relays whose
// states were never read are read first (a failed read is a row and switches nothing).
void CSwitchTabDlg::OnSwitch(int ch) {
  using namespace switch_tab_dlg;
  if (!kiv::isItemEnabled(this, kDOSwitch[ch])) return;
  auto log = [this](const QString& text) {
    if (m_Page.Context().log) m_Page.Context().log->Add(QString::fromUtf8(kSwitchLogModel), m_Page.m_nAddress, text);
  };
  if (!*m_Data.doStates) {
    // One byte per output, matching the inclusive channel range 0 to Outputs() - 1 of the read.
    std::vector<uint8_t> read(size_t(Outputs()), 0);
    if (!QMR8642K_DO_GetValue_Addr(m_Page.Handle(), m_Page.m_nAddress, kOutputRegister, read.data(), 0, Outputs() - 1)) {
      log(QStringLiteral("获取DO当前输出失败"));
      return;
    }
    *m_Data.doStates = kiv::ReadOf(std::move(read));
    // The read renewed every channel, so all rows are redrawn before the clicked one is switched.
    for (int i = 0; i < Outputs(); ++i) ShowOutput(i);
  }
  // Works on a copy: if the write fails, the shared states and the row still show the earlier
  // value.
  std::vector<uint8_t> states = m_Data.doStates->Value();
  // With states 0, 0, 1, 0 and a click on channel 2, the copy becomes 0, 0, 0, 0; any nonzero
  // state counts as on.
  states[size_t(ch)] = states[size_t(ch)] ? 0 : 1;
  if (QMR8642K_DO_SetValue_Addr(m_Page.Handle(), m_Page.m_nAddress, kOutputRegister, states.data(), ch, ch)) {
    *m_Data.doStates = kiv::ReadOf(std::move(states));
    ShowOutput(ch);
    return;
  }
  log(QStringLiteral("设置DO开关量失败"));
}

// Any nonzero flag turns to 0 and 0 turns to 1, the value OnShowData tests for. The button's text
// then names what the next click will do.
void CSwitchTabDlg::OnReadButton(int* flag, int buttonId) {
  *flag = *flag == 0 ? 1 : 0;
  kiv::setItemText(this, buttonId, *flag ? QStringLiteral("停止读取") : QStringLiteral("开始读取"));
  // Called last, so the listener finds the new flag value already in place; it may be left unset.
  if (onFlagsChanged) onFlagsChanged();
}
