/*
 * Edits the serial settings of one port at a time, with the application's document holding the
 * values being edited. OnInitDialog must run before ShowPort, because it fills the baud and parity
 * lists that ShowPort selects from. ShowPort loads the document and the controls from the open
 * port, else from the kept settings, else from a simulated line. In the other direction, a
 * control's handler writes the user's choice to the document and KeepChoices stores it; the packet
 * display and the packet gap also go straight to an open port.
 */
#include "app/CCOMInfoDlg.h"

#include "app/CKivApp.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/KeptLineSettings.h"
#include "app/LineSettingsControls.h"
#include "platform/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/DialogBuilder.h"

namespace {

const char kGapWarning[] = "设置警告：时间间隔设置过大，容易导致通信过慢。\r\n建议范围(<30)";
// A gap of 30 is taken silently and 31 brings up the warning, but the warned value is still
// applied.
constexpr int kGapWarnAbove = 30;

void box(QWidget* parent, const char* text) {
  kiv::messageBox(parent, QString::fromUtf8(text), QStringLiteral("Kiv"), kiv::MB_OK);
}

// Null before the application has made its document and after it has deleted it, so callers test
// the result.
CRS485Doc* doc() { return theApp.m_pDoc; }

// Returns the widget in its own type, so that creating it, numbering it and storing it fit in one
// expression.
template <typename W>
W* numbered(W* widget, int id) {
  kiv::setControlId(widget, id);
  return widget;
}

}  // namespace

CCOMInfoDlg::CCOMInfoDlg(QWidget* parent) : QWidget(parent) { CreateControls(); }

// The position in this list is the baud index that the document holds and TimeoutForBaud tests. A
// rate inserted in the middle would change the meaning of every index after it.
QStringList CCOMInfoDlg::BaudTexts() {
  return {QStringLiteral("1200 bps"),   QStringLiteral("2400 bps"),   QStringLiteral("4800 bps"),
          QStringLiteral("9600 bps"),   QStringLiteral("19.2 kbps"),  QStringLiteral("38.4 kbps"),
          QStringLiteral("57.6 kbps"),  QStringLiteral("115.2 kbps"), QStringLiteral("128 kbps"),
          QStringLiteral("153.6 kbps"), QStringLiteral("230.4 kbps"), QStringLiteral("256 kbps"),
          QStringLiteral("460.8 kbps"), QStringLiteral("500 kbps"),   QStringLiteral("512 kbps"),
          QStringLiteral("600 kbps"),   QStringLiteral("750 kbps")};
}

int CCOMInfoDlg::TimeoutForBaud(int baudIndex) {
  if (baudIndex == 0) return 1000;
  if (baudIndex == 1) return 500;
  return 200;
}

void CCOMInfoDlg::CreateControls() {
  // The page grows with the host; its controls keep their size at the top left.
  auto* outer = new QVBoxLayout(this);
  auto* content = new QWidget(this);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);

  auto* serial = new QGroupBox(QStringLiteral("串口设置"), this);
  auto* grid = new QGridLayout(serial);
  auto addRow = [&](int r, const QString& label, QWidget* control, const QString& unit = {}) {
    grid->addWidget(new QLabel(label, serial), r, 0);
    grid->addWidget(control, r, 1);
    if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, serial), r, 2);
  };
  m_edPort = numbered(new QLineEdit(serial), IDC_PORT);
  m_edPort->setReadOnly(true);
  m_cbBaud = numbered(new QComboBox(serial), IDC_BAUD);
  m_cbDataBits = numbered(new QComboBox(serial), IDC_DATA_BITS);
  // The index is the number of bits less 5. ShowPortSettings computes it that way, and the
  // stop-bit checks take index 0 as 5 bits.
  m_cbDataBits->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
  m_cbStopBits = numbered(new QComboBox(serial), IDC_STOP_BITS);
  // Index 1 means 1.5 stop bits and index 2 means 2; the checks in OnSelChangeDataBits and
  // OnSelChangeStopBits depend on this order.
  m_cbStopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
  m_edTimeout = numbered(new QLineEdit(serial), IDC_TIMEOUT);
  // A validator lets unfinished input such as an empty edit stand, so OnChangeTimeout and
  // eventFilter parse the text again.
  m_edTimeout->setValidator(new QIntValidator(0, 999999, m_edTimeout));
  m_cbParity = numbered(new QComboBox(serial), IDC_PARITY);
  m_cbFlow = numbered(new QComboBox(serial), IDC_FLOW);
  m_cbFlow->addItems({QStringLiteral("无"), QStringLiteral("软件(XON/XOFF)"), QStringLiteral("硬件(RTS/CTS)"),
                      QStringLiteral("硬件(DSR/DTR)")});
  addRow(0, QStringLiteral("串口号"), m_edPort);
  addRow(1, QStringLiteral("波特率"), m_cbBaud);
  addRow(2, QStringLiteral("数据位"), m_cbDataBits);
  addRow(3, QStringLiteral("停止位"), m_cbStopBits);
  addRow(4, QStringLiteral("超时时间"), m_edTimeout, QStringLiteral("ms"));
  addRow(5, QStringLiteral("校验方式"), m_cbParity);
  addRow(6, QStringLiteral("流控制"), m_cbFlow);
  row->addWidget(serial);

  auto* right = new QVBoxLayout;
  auto* packets = new QGroupBox(QStringLiteral("通信包显示"), this);
  auto* pl = new QVBoxLayout(packets);
  // Radio buttons exclude each other only among those with the same parent, so both must stay in
  // this group box.
  m_rbShow = numbered(new QRadioButton(QStringLiteral("显示通信数据包"), packets), IDC_SHOW_PACKETS);
  m_rbHide = numbered(new QRadioButton(QStringLiteral("不显示通信数据包"), packets), IDC_HIDE_PACKETS);
  pl->addWidget(m_rbShow);
  pl->addWidget(m_rbHide);
  right->addWidget(packets);

  auto* gap = new QGroupBox(QStringLiteral("通信包间隔"), this);
  auto* gl = new QHBoxLayout(gap);
  m_edGap = numbered(new QLineEdit(gap), IDC_GAP);
  m_edGap->setValidator(new QIntValidator(0, 999999, m_edGap));
  m_edGap->setMaximumWidth(80);
  m_btSetGap = numbered(new QPushButton(QStringLiteral("设置"), gap), IDC_SET_GAP);
  gl->addWidget(m_edGap);
  gl->addWidget(new QLabel(QStringLiteral("ms"), gap));
  gl->addWidget(m_btSetGap);
  gl->addStretch();
  right->addWidget(gap);

  auto* legend = new QGroupBox(QStringLiteral("图标解释"), this);
  auto* lg = new QGridLayout(legend);
  const QString columns[] = {QStringLiteral("--1"), QStringLiteral("--0"), QStringLiteral("--X(未知状态)")};
  const QString rows[] = {QStringLiteral("DI"), QStringLiteral("DO"), QStringLiteral("报警")};
  // The ids run row by row, in the order of m_legend, and are not consecutive. For DO in the
  // unknown state r = 1 and c = 2, so entry 5 gives id 2586; its picture goes to grid column 5 and
  // its text to column 6.
  const int ids[9] = {2580, 2581, 2582, 2584, 2585, 2586, 2583, 2578, 2579};
  for (int r = 0; r < 3; ++r) {
    lg->addWidget(new QLabel(rows[r], legend), r, 0);
    for (int c = 0; c < 3; ++c) {
      QLabel*& picture = m_legend[r * 3 + c];
      picture = numbered(new QLabel(legend), ids[r * 3 + c]);
      picture->setMinimumSize(24, 20);
      lg->addWidget(picture, r, 1 + c * 2);
      lg->addWidget(new QLabel(columns[c], legend), r, 2 + c * 2);
    }
  }
  right->addWidget(legend);
  right->addStretch();
  row->addLayout(right);
  row->addStretch();
  outer->addStretch();

  // The lists use activated and the radio buttons clicked, which only the user's action emits, so
  // selecting a value in code runs no handler. The time-out's textChanged is different: it also
  // fires on setText, and both filling the page and changing the baud rate set that text.
  connect(m_cbBaud, &QComboBox::activated, this, &CCOMInfoDlg::OnSelChangeBaud);
  connect(m_edTimeout, &QLineEdit::textChanged, this, &CCOMInfoDlg::OnChangeTimeout);
  m_edTimeout->installEventFilter(this);
  connect(m_cbDataBits, &QComboBox::activated, this, &CCOMInfoDlg::OnSelChangeDataBits);
  connect(m_cbStopBits, &QComboBox::activated, this, &CCOMInfoDlg::OnSelChangeStopBits);
  connect(m_cbParity, &QComboBox::activated, this, &CCOMInfoDlg::OnSelChangeParity);
  connect(m_cbFlow, &QComboBox::activated, this, &CCOMInfoDlg::OnSelChangeFlow);
  connect(m_rbShow, &QRadioButton::clicked, this, &CCOMInfoDlg::OnShowPacketsClicked);
  connect(m_rbHide, &QRadioButton::clicked, this, &CCOMInfoDlg::OnShowPacketsClicked);
  connect(m_btSetGap, &QPushButton::clicked, this, &CCOMInfoDlg::OnSetGap);
}

void CCOMInfoDlg::OnInitDialog() {
  m_cbBaud->clear();
  m_cbBaud->addItems(BaudTexts());
  CRS485Doc* d = doc();
  m_nComPort = d ? d->m_nCurComPort : 0;
  m_edPort->setText(QStringLiteral("COM%1").arg(m_nComPort));
  m_cbParity->clear();
  m_cbParity->addItems({QStringLiteral("无校验"), QStringLiteral("偶校验"), QStringLiteral("奇校验")});
  if (d) {
    // Start values replace whatever line settings the document held, before SelectFromDocument
    // copies them to the lists.
    d->line() = kiv::LineSettings{};
    d->m_nComPort = m_nComPort;
  }
  // Setting the time-out text runs OnChangeTimeout, which writes 200 to the document; the flag
  // keeps KeepChoices from storing that as a choice of the user. The gap edit has no change
  // handler, so its text reaches the document only through OnSetGap.
  m_bShowing = true;
  m_edTimeout->setText(QStringLiteral("200"));
  m_edGap->setText(QStringLiteral("10"));
  m_bShowing = false;
  SelectFromDocument();
  EnableSettings(true);
  SetShowRadio(0);
  SetLegend();
}

void CCOMInfoDlg::SelectFromDocument() {
  CRS485Doc* d = doc();
  if (!d) return;
  m_cbBaud->setCurrentIndex(d->m_nBaudIndex);
  m_cbDataBits->setCurrentIndex(d->m_nDataBitsIndex);
  m_cbStopBits->setCurrentIndex(d->m_nStopBitsIndex);
  m_cbParity->setCurrentIndex(d->m_nParityIndex);
  m_cbFlow->setCurrentIndex(d->m_nFlowControlIndex);
}

// The packet display and the packet gap are left out on purpose of the lock: they stay usable
// while the port has modules, and their handlers act on the open port.
void CCOMInfoDlg::EnableSettings(bool enable) {
  for (QWidget* w : {static_cast<QWidget*>(m_cbBaud), static_cast<QWidget*>(m_edTimeout),
                     static_cast<QWidget*>(m_cbParity), static_cast<QWidget*>(m_cbDataBits),
                     static_cast<QWidget*>(m_cbStopBits), static_cast<QWidget*>(m_cbFlow)})
    w->setEnabled(enable);
}

// Sets the controls and the page's own copy only. The port's monitor is switched in
// OnShowPacketsClicked, which setChecked does not trigger.
void CCOMInfoDlg::SetShowRadio(int show) {
  m_bShowPackets = show ? 1 : 0;
  m_rbShow->setChecked(show != 0);
  m_rbHide->setChecked(show == 0);
}

void CCOMInfoDlg::SetLegend() {
  theApp.LoadStateBitmaps();
  // The order must be that of m_legend: DI, DO and alarm, each with on, off and unknown. The
  // bitmaps are loaded first, and a null one leaves its label without a picture.
  QPixmap* pictures[9] = {theApp.m_hbmDIOn,    theApp.m_hbmDIOff,    theApp.m_hbmDIUnknown,
                          theApp.m_hbmDOOn,    theApp.m_hbmDOOff,    theApp.m_hbmDOUnknown,
                          theApp.m_hbmAlarmOn, theApp.m_hbmAlarmOff, theApp.m_hbmAlarmUnknown};
  for (int i = 0; i < 9; ++i)
    if (pictures[i]) m_legend[i]->setPixmap(*pictures[i]);
}

void CCOMInfoDlg::KeepChoices() {
  CRS485Doc* d = doc();
  // Nothing is stored while the page fills itself, since those texts are not choices, nor for port
  // 0, which stands for no port.
  if (d && !m_bShowing && m_nComPort > 0) KeepLineSettings(m_nComPort, d->line(), m_bShowPackets);
}

void CCOMInfoDlg::ShowPort() {
  CRS485Doc* d = doc();
  if (!d) return;
  // The flag must cover the whole fill, because each new time-out text reaches KeepChoices through
  // OnChangeTimeout.
  m_bShowing = true;
  ShowPortSettings(d);
  m_bShowing = false;
}

void CCOMInfoDlg::ShowPortSettings(CRS485Doc* d) {
  m_nComPort = d->m_nCurComPort;
  m_edPort->setText(QStringLiteral("COM%1").arg(m_nComPort));
  d->m_nComPort = m_nComPort;
  // Shows the document's present settings first. They remain in place when the port is not open,
  // has nothing kept and is no simulated line.
  SelectFromDocument();
  EnableSettings(true);
  m_edGap->setText(QString::number(d->m_nPacketGap));
  SetShowRadio(0);
  if (CQMR8642K_RS485* port = FindPortByCom(m_nComPort)) {
    // An open port that already has modules keeps the line it was opened with, so its settings are
    // shown but locked.
    if (!port->m_DeviceInfoList.empty()) EnableSettings(false);
    // The document takes over the port's line before the lists are read from it; the other way
    // round they would show the previous port's values.
    d->line() = port->line();
    SelectFromDocument();
    // The edit's change notification copies the time-out into the document too.
    m_edTimeout->setText(QString::number(port->m_nTimeout));
    SetShowRadio(port->m_PacketMonitor.m_bShowPackets.load());
    m_edGap->setText(QString::number(port->m_nPacketGap));
  } else if (const std::optional<SKeptLine> kept = KeptLineSettings(m_nComPort)) {
    // What the user chose for this port, at this start or an earlier one.
    d->line() = kept->line;
    SelectFromDocument();
    m_edTimeout->setText(QString::number(kept->line.m_nTimeout));
    m_edGap->setText(QString::number(kept->line.m_nPacketGap));
    SetShowRadio(kept->showPackets);
  } else {
    // A simulated line not yet open: its modules answer only at the line's own settings.
    int32_t baud = 0, dataBits = 0, stopBits = 0, parity = 0;
    if (QMR8642K_GetPortSimulatorLine(m_nComPort, &baud, &dataBits, &stopBits, &parity)) {
      d->m_nBaudIndex = baud;
      // The simulator gives the number of data bits while the document holds a list index: 8 bits
      // become index 3. Baud, stop bits and parity are taken as indexes unchanged.
      d->m_nDataBitsIndex = dataBits - 5;
      d->m_nStopBitsIndex = stopBits;
      d->m_nParityIndex = parity;
      SelectFromDocument();
    }
  }
}

void CCOMInfoDlg::OnSelChangeBaud(int index) {
  CRS485Doc* d = doc();
  if (!d) return;
  d->m_nBaudIndex = index;
  const int timeout = TimeoutForBaud(index);
  m_edTimeout->setText(QString::number(timeout));
  // The setText above stores the time-out through OnChangeTimeout only if the text really changes;
  // this assignment does not depend on that.
  d->m_nTimeout = timeout;
  KeepChoices();
}

// Each number typed is taken at once; a text that is no number is not (the time-out in force
// stays), and leaving the edit with one shows the range box and the time-out in force again.
void CCOMInfoDlg::OnChangeTimeout() {
  CRS485Doc* d = doc();
  if (!d) return;
  if (const std::optional<int64_t> v = kiv::ParseStoredValue(m_edTimeout->text(), linebox::kMsRange)) {
    d->m_nTimeout = int(*v);
    KeepChoices();
  }
}

bool CCOMInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edTimeout && event->type() == QEvent::FocusOut &&
      !kiv::ParseStoredValue(m_edTimeout->text(), linebox::kMsRange)) {
    // The valid text goes back before the box opens, so if the edit loses focus again it passes
    // the check and brings no second box.
    if (CRS485Doc* d = doc()) m_edTimeout->setText(QString::number(d->m_nTimeout));
    kiv::RefuseStoredValue(this, linebox::kMsRange);
  }
  // The event is passed on, so the edit still does its own focus handling.
  return QWidget::eventFilter(watched, event);
}

void CCOMInfoDlg::OnSelChangeDataBits(int index) {
  CRS485Doc* d = doc();
  if (!d) return;
  const int stop = m_cbStopBits->currentIndex();
  // 5 data bits go with 1 or 1.5 stop bits, and 6 to 8 with 1 or 2. A pair that breaks this is
  // refused before the document is written or anything is stored.
  if (index == 0 && stop == 2) {
    box(this, "此数据位下停止位不能是2");
    m_cbDataBits->setCurrentIndex(3);
    return;
  }
  if (index > 0 && stop == 1) {
    box(this, "此数据位下停止位不能是1.5");
    m_cbDataBits->setCurrentIndex(0);  // 5 bits: the one valid with 1.5 stop bits
    return;
  }
  d->m_nDataBitsIndex = index;
  KeepChoices();
}

void CCOMInfoDlg::OnSelChangeStopBits(int index) {
  CRS485Doc* d = doc();
  if (!d) return;
  const int dataBits = m_cbDataBits->currentIndex();
  // The same rule seen from the stop bits: 1.5 needs 5 data bits and 2 needs more than 5. A
  // refused choice falls back to 1 stop bit, which is valid with any number of data bits.
  if (index == 1 && dataBits != 0) {
    box(this, "此停止位下数据位只能是5");
    m_cbStopBits->setCurrentIndex(0);
    return;
  }
  if (index == 2 && dataBits == 0) {
    box(this, "此停止位下数据位不能试5");
    m_cbStopBits->setCurrentIndex(0);
    return;
  }
  d->m_nStopBitsIndex = index;
  KeepChoices();
}

void CCOMInfoDlg::OnSelChangeParity(int index) {
  if (CRS485Doc* d = doc()) d->m_nParityIndex = index;
  KeepChoices();
}

void CCOMInfoDlg::OnSelChangeFlow(int index) {
  if (CRS485Doc* d = doc()) d->m_nFlowControlIndex = index;
  KeepChoices();
}

void CCOMInfoDlg::OnShowPacketsClicked() {
  m_bShowPackets = m_rbShow->isChecked() ? 1 : 0;
  // With the port open the change takes effect at once; otherwise the choice is only kept, and
  // ShowPortSettings reads it back when the port is next shown.
  if (CQMR8642K_RS485* port = FindPortByCom(m_nComPort)) {
    port->m_PacketMonitor.m_bShowPackets = m_bShowPackets;
    port->ArmPacketEvent(m_bShowPackets);
  }
  KeepChoices();
}

void CCOMInfoDlg::OnSetGap() {
  const std::optional<int64_t> typed = kiv::CheckStoredValue(this, m_edGap->text(), linebox::kMsRange);
  if (!typed) return;  // nothing stored or sent
  const int gap = int(*typed);
  if (gap > kGapWarnAbove) box(this, kGapWarning);
  if (CRS485Doc* d = doc()) d->m_nPacketGap = gap;
  if (CQMR8642K_RS485* port = FindPortByCom(m_nComPort)) {
    // A gap of 0 switches the library's packet gap off; any other value switches it on with that
    // many milliseconds. The port object gets the value too, because ShowPortSettings reads it
    // from there.
    QMR8642K_EnablePacketsGap(port->m_hDevice, gap != 0 ? 1 : 0, gap);
    port->m_nPacketGap = gap;
  }
  KeepChoices();
}
