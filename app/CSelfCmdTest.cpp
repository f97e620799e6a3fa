/*
 * Sends hand-typed or generated hex commands over a serial port once, at an interval or as a speed
 * test, and shows the replies. The dialog either shares the selected port, when that already holds
 * modules, or opens one from its own boxes. Timed sending and speed tests share one worker slot,
 * m_pThread, so they exclude each other, and run until m_bTimedSend or m_bSpeedTest is cleared.
 * Workers report back through WM_TESTER_STATE messages and runOnUiThread, and OnTesterState turns
 * the messages into enabled or greyed controls. Every way out passes DestroyWindow, which ends the
 * worker before it lets go of the port.
 */
#include "app/CSelfCmdTest.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CMakeCmdByAddr.h"
#include "app/CMakeCmdByDeviceType.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CmdBuilders.h"
#include "app/LineSettingsControls.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/TextUtil.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace self_cmd_test {

const QString kModuleTypePort = QStringLiteral("串口");
constexpr int kTesterBaudCount = 8;  // 1200 .. 115200 bps
constexpr kiv::StoredRange kIntervalRange{0, 9999999};  // the timed-send interval, ms
// Usable only while no port is held; EnablePortBoxes always sets these opposite to kSendControls.
constexpr int kPortBoxes[] = {linebox::IDC_COM,    linebox::IDC_BAUD,   linebox::IDC_DATA_BITS,
                              linebox::IDC_STOP_BITS, linebox::IDC_PARITY, linebox::IDC_TIMEOUT,
                              linebox::IDC_FLOW,   CSelfCmdTest::IDC_OPEN};
constexpr int kSendControls[] = {CSelfCmdTest::IDC_CLOSE,      CSelfCmdTest::IDC_HEX_SEND,
                                 CSelfCmdTest::IDC_TIMED,      CSelfCmdTest::IDC_INTERVAL,
                                 CSelfCmdTest::IDC_SPEED_TEST, CSelfCmdTest::IDC_SPEED_RECORD,
                                 CSelfCmdTest::IDC_SPEED_STOP};
// Data-bits box index of "5" and stop-bits indices of "1", "1.5", "2".
constexpr int kFiveBits = 0, kEightBits = 3, kStopOne = 0, kStopOneHalf = 1, kStopTwo = 2;

QPlainTextEdit* MultiLine(int id, bool readOnly) {
  auto* e = kiv::makeControl<QPlainTextEdit>(id);
  e->setReadOnly(readOnly);
  return e;
}

// Wide text as the library's narrow code page, upper-cased first.
QByteArray RequestText(const QString& text) { return kiv::WideToOem(text.toUpper()); }

}  // namespace self_cmd_test
}  // namespace

CSelfCmdTest::CSelfCmdTest(QWidget* parent) : QDialog(parent) {
  m_nComPort = 0;  // no port chosen yet
  setWindowTitle(QStringLiteral("手动发送命令"));
  // Enter does nothing; Esc ends the tester (a running worker stopped first).
  kiv::setWindowKeys(this, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  // Has to run before OnInitDialog, which looks the controls up by their numbers.
  BuildControls();
  OnInitDialog();
}

// Covers a dialog deleted without done(); otherwise DestroyWindow has run already and returns at
// once.
CSelfCmdTest::~CSelfCmdTest() { DestroyWindow(); }

// Gives each control that is used later a number, through which the other methods find it. The
// click handlers are connected at the end, when the controls they look up exist.
void CSelfCmdTest::BuildControls() {
  using namespace self_cmd_test;
  // The controls scroll on a screen lower than they are tall.
  QWidget* body = kiv::scrolledBody(this);
  auto* root = new QHBoxLayout(body);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  root->addLayout(left, 0);
  root->addLayout(right, 1);

  auto* portGroup = new QGroupBox(QStringLiteral("串口设置"), this);
  linebox::Build(portGroup);
  // The cast is unchecked: it relies on linebox::Build having given the group a grid layout.
  auto* portGrid = static_cast<QGridLayout*>(portGroup->layout());
  auto* portButtons = new QHBoxLayout;
  portButtons->addWidget(kiv::makeControl<QPushButton>(IDC_OPEN, QStringLiteral("打开")));
  portButtons->addWidget(kiv::makeControl<QPushButton>(IDC_CLOSE, QStringLiteral("关闭")));
  // rowCount() is the first free row, so the buttons land below whatever rows linebox::Build made.
  portGrid->addLayout(portButtons, portGrid->rowCount(), 0, 1, 3);
  left->addWidget(portGroup);

  auto* fnGroup = new QGroupBox(QStringLiteral("功能码说明"), this);
  auto* fnBox = new QVBoxLayout(fnGroup);
  fnBox->addWidget(kiv::makeControl<QComboBox>(IDC_FUNCTION));
  m_pHelp = MultiLine(IDC_FUNCTION_HELP, true);
  m_pHelp->setMinimumHeight(130);
  fnBox->addWidget(m_pHelp);
  left->addWidget(fnGroup, 1);

  auto* makeGroup = new QGroupBox(QStringLiteral("命令生成"), this);
  auto* makeBox = new QVBoxLayout(makeGroup);
  m_pTab = kiv::makeControl<QTabWidget>(IDC_BUILDER_TAB);
  // The pages are made without a parent; addTab hands them to the tab widget, which then deletes
  // them.
  m_pPageByType = new CMakeCmdByDeviceType;
  m_pPageByAddr = new CMakeCmdByAddr;
  m_pTab->addTab(m_pPageByType, QStringLiteral("AI采集"));
  m_pTab->addTab(m_pPageByAddr, QStringLiteral("自定义采集"));
  makeBox->addWidget(m_pTab);
  makeBox->addWidget(kiv::makeControl<QLineEdit>(IDC_COMMAND));
  auto* cmdRow = new QHBoxLayout;
  cmdRow->addStretch(1);
  cmdRow->addWidget(kiv::makeControl<QPushButton>(IDC_MAKE, QStringLiteral("生成")));
  cmdRow->addWidget(kiv::makeControl<QPushButton>(IDC_COPY_TO_SEND, QStringLiteral("复制到\n发送框")));
  makeBox->addLayout(cmdRow);
  left->addWidget(makeGroup);

  auto* sendGroup = new QGroupBox(QStringLiteral("发送"), this);
  auto* sendGrid = new QGridLayout(sendGroup);
  sendGrid->addWidget(kiv::makeControl<QLineEdit>(IDC_SEND_TEXT), 0, 0, 1, 4);
  sendGrid->addWidget(kiv::makeControl<QPushButton>(IDC_HEX_SEND, QStringLiteral("Hex send")), 0, 4);
  sendGrid->addWidget(kiv::makeControl<QCheckBox>(IDC_ADD_CRC, QStringLiteral("添加CRC校验")), 1, 0);
  sendGrid->addWidget(kiv::makeControl<QCheckBox>(IDC_TIMED, QStringLiteral("定时发送：")), 1, 1);
  auto* interval = kiv::makeControl<QLineEdit>(IDC_INTERVAL);
  // Seven digits wide, to fit the largest interval of kIntervalRange, 9999999.
  interval->setMinimumWidth(interval->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  sendGrid->addWidget(interval, 1, 2);
  sendGrid->addWidget(new QLabel(QStringLiteral("mS"), sendGroup), 1, 3);
  right->addWidget(sendGroup);

  auto* histGroup = new QGroupBox(QStringLiteral("收发记录"), this);
  auto* histGrid = new QGridLayout(histGroup);
  histGrid->addWidget(new QLabel(QStringLiteral("发送区"), histGroup), 0, 0);
  histGrid->addWidget(kiv::makeControl<QPushButton>(IDC_CLEAR_SEND, QStringLiteral("清发送区")), 0, 1);
  histGrid->addWidget(new QLabel(QStringLiteral("接收区"), histGroup), 0, 2);
  histGrid->addWidget(kiv::makeControl<QPushButton>(IDC_CLEAR_RECV, QStringLiteral("清接收区")), 0, 3);
  m_pSendHistory = MultiLine(IDC_SEND_HISTORY, true);
  m_pRecvHistory = MultiLine(IDC_RECV_HISTORY, true);
  m_pSendHistory->setMinimumWidth(220);
  m_pRecvHistory->setMinimumWidth(220);
  histGrid->addWidget(m_pSendHistory, 1, 0, 1, 2);
  histGrid->addWidget(m_pRecvHistory, 1, 2, 1, 2);
  right->addWidget(histGroup, 1);

  auto* speedGroup = new QGroupBox(QStringLiteral("通信速度测试"), this);
  auto* speedGrid = new QGridLayout(speedGroup);
  speedGrid->addWidget(kiv::makeControl<QRadioButton>(IDC_SOURCE_SEND_BOX, QStringLiteral("发送框命令")), 0, 0);
  speedGrid->addWidget(kiv::makeControl<QRadioButton>(IDC_SOURCE_COMMAND_BOX, QStringLiteral("左侧下方命令框命令")), 0, 1, 1, 2);
  speedGrid->addWidget(kiv::makeControl<QPushButton>(IDC_SPEED_TEST, QStringLiteral("全速测试")), 1, 0);
  speedGrid->addWidget(kiv::makeControl<QPushButton>(IDC_SPEED_RECORD, QStringLiteral("测试并记录")), 1, 1);
  speedGrid->addWidget(kiv::makeControl<QPushButton>(IDC_SPEED_STOP, QStringLiteral("停止测试")), 1, 2);
  m_pProgress = kiv::makeControl<QProgressBar>(IDC_SPEED_PROGRESS);
  m_pProgress->setTextVisible(false);
  speedGrid->addWidget(m_pProgress, 2, 0, 1, 3);
  m_pStatistics = kiv::makeControl<QLabel>(IDC_SPEED_STATISTICS);
  // Room for four lines of statistics, so the layout does not jump when the text arrives.
  m_pStatistics->setMinimumHeight(m_pStatistics->fontMetrics().height() * 4 + 4);
  m_pStatistics->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  speedGrid->addWidget(m_pStatistics, 3, 0, 1, 3);
  auto* note = new QLabel(
      QStringLiteral("1. 在进行速度测试过程中，请确保总线上无其它通信。\r\n2. 测试记录文件默认保存在此程序同级目录。")
          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
      speedGroup);
  note->setWordWrap(true);
  speedGrid->addWidget(note, 4, 0, 1, 3);
  right->addWidget(speedGroup);

  auto onClick = [this](int id, auto fn) { kiv::onClicked(this, id, fn); };
  onClick(IDC_OPEN, [this] { OnBnClickedOpen(); });
  onClick(IDC_CLOSE, [this] { OnBnClickedClose(); });
  onClick(IDC_HEX_SEND, [this] { SendFrame(); });
  onClick(IDC_TIMED, [this] { OnBnClickedTimed(); });
  onClick(IDC_CLEAR_SEND, [this] { m_pSendHistory->clear(); });
  onClick(IDC_CLEAR_RECV, [this] { m_pRecvHistory->clear(); });
  onClick(IDC_MAKE, [this] { OnBnClickedMake(); });
  onClick(IDC_COPY_TO_SEND, [this] { OnBnClickedCopyToSend(); });
  // Mode 1 runs the speed test without a record, mode 2 with one; mode 0 is the timed sending.
  onClick(IDC_SPEED_TEST, [this] { StartWorker(1); });
  onClick(IDC_SPEED_RECORD, [this] { StartWorker(2); });
  onClick(IDC_SPEED_STOP, [this] { OnBnClickedSpeedStop(); });
  onClick(IDC_SOURCE_SEND_BOX, [this] {
    if (kiv::isChecked(this, IDC_SOURCE_SEND_BOX)) m_nCmdSource = 0;
  });
  onClick(IDC_SOURCE_COMMAND_BOX, [this] {
    if (kiv::isChecked(this, IDC_SOURCE_COMMAND_BOX)) m_nCmdSource = 1;
  });
  // activated is sent for a choice made by the user only, so a correction made inside these two
  // handlers does not call them again.
  connect(kiv::comboItem(this, linebox::IDC_DATA_BITS), &QComboBox::activated, this, [this] { OnSelchangeDataBits(); });
  connect(kiv::comboItem(this, linebox::IDC_STOP_BITS), &QComboBox::activated, this, [this] { OnSelchangeStopBits(); });
  connect(kiv::comboItem(this, IDC_FUNCTION), &QComboBox::currentIndexChanged, this, [this] { OnSelchangeFunction(); });
  kiv::fitScrolled(this, body);
}

void CSelfCmdTest::OnInitDialog() {
  using namespace self_cmd_test;
  m_pDoc = theApp.m_pDoc;
  linebox::Fill(this, kTesterBaudCount);
  const int com = m_pDoc ? m_pDoc->m_nCurComPort : 0;
  // 1. The selected port is used as it is when it holds modules.
  if (CQMR8642K_RS485* port = FindPortByCom(com); port && !port->m_DeviceInfoList.empty()) {
    // A shared port is neither reconfigured nor closed here: m_bSharedPort makes opening and
    // closing return early, and m_bOwnPort stays false for DestroyWindow.
    m_pPort = port;
    m_bSharedPort = true;
    m_nComPort = com;
    m_nBaudIndex = port->m_nBaudIndex;
    m_nParityIndex = port->m_nParityIndex;
    m_nTimeout = port->m_nTimeout;
    linebox::Show(this, com, m_nBaudIndex, m_nDataBitsIndex, m_nStopBitsIndex, m_nParityIndex, m_nFlowControlIndex,
                  m_nTimeout);
    EnablePortBoxes(false);
    // Must follow EnablePortBoxes(false), which has just enabled this button along with the other
    // send controls.
    kiv::enableItem(this, IDC_CLOSE, false);
  }
  // 2. Builder pages, command source, speed-test buttons and progress.
  m_pTab->setCurrentIndex(0);
  kiv::setCheck(this, IDC_SOURCE_SEND_BOX, kiv::BST_CHECKED);
  m_nCmdSource = 0;
  // This state suits a shared port. Without one, EnablePortBoxes(true) below disables these
  // buttons again until a port is open.
  kiv::enableItem(this, IDC_HEX_SEND, true);
  kiv::enableItem(this, IDC_SPEED_TEST, true);
  kiv::enableItem(this, IDC_SPEED_RECORD, true);
  // EnablePortBoxes(false) enabled this too for a shared port; there is nothing to stop before a
  // test runs.
  kiv::enableItem(this, IDC_SPEED_STOP, false);
  // 0..99 matches the exchange count modulo 100 that OnTesterState shows.
  m_pProgress->setRange(0, 99);
  m_pProgress->setValue(0);
  // 3. Own port: the defaults with the first COM entry.
  if (!m_bSharedPort) {
    linebox::Show(this, 1, m_nBaudIndex, m_nDataBitsIndex, m_nStopBitsIndex, m_nParityIndex, m_nFlowControlIndex,
                  m_nTimeout);
    EnablePortBoxes(true);
  }
  // 4. Function codes, CRC and interval.
  QComboBox* fn = kiv::comboItem(this, IDC_FUNCTION);
  for (int i = 0; i < kModbusFunctionCount; ++i) kiv::addComboItem(fn, FunctionComboText(i));
  kiv::setComboSelection(fn, 0);
  // Called directly because selecting entry 0 sends no signal when it is already the current one,
  // and the help text would stay empty.
  OnSelchangeFunction();
  kiv::setCheck(this, IDC_ADD_CRC, kiv::BST_UNCHECKED);
  kiv::setItemText(this, IDC_INTERVAL, QString::number(m_nInterval));
}

// Switches between two states: true means no port is held and its settings can be chosen, false
// means a port is in use and commands can be sent. Making a command and clearing the histories
// need no port and are left alone.
void CSelfCmdTest::EnablePortBoxes(bool enable) {
  using namespace self_cmd_test;
  for (int id : kPortBoxes) kiv::enableItem(this, id, enable);
  for (int id : kSendControls) kiv::enableItem(this, id, !enable);
}

void CSelfCmdTest::Log(const QString& message) {
  AddOperationLog(m_pDoc, self_cmd_test::kModuleTypePort, m_nComPort, message);
}

void CSelfCmdTest::OnBnClickedOpen() {
  // Opening again while a port is held would lose track of the first one.
  if (m_bSharedPort || m_pPort) return;
  // The flow control is not the tester's to change: a listed port keeps its own.
  const std::optional<kiv::LineSettings> typed = linebox::Read(this);
  if (!typed) return;  // a time-out that is no number: nothing opened
  const int flow = m_nFlowControlIndex;
  // Replaces all line settings at once, the COM number included. That is why the flow control is
  // saved before and put back after, and why the port list is searched only below, with the new
  // number.
  line() = *typed;
  m_nFlowControlIndex = flow;
  if (CQMR8642K_RS485* listed = FindPortByCom(m_nComPort)) m_nFlowControlIndex = listed->m_nFlowControlIndex;
  m_nPacketGap = 1;  // the object tells the gap in force

  // A COM number already in the port list is taken over, never opened a second time; its line
  // settings change only while no module relies on them.
  const auto opened =
      theApp.m_Ports.OpenOrTakeOver(line(), kiv::PortRegistry::Reconfigure::IfNoModules, /*keepOnInitFailure=*/true);
  if (opened.error == kiv::PortRegistry::OpenError::CreateFailed) {
    Log(QStringLiteral("打开串口失败"));
    // No port is held, so the boxes stay open for another try.
    EnablePortBoxes(true);
    return;
  }
  // Only a warning: the port is kept even though its set-up failed, so the code goes on and the
  // close button becomes usable.
  if (opened.error == kiv::PortRegistry::OpenError::InitFailed) kiv::appMessageBox(QStringLiteral("初始化串口出错"));
  m_pPort = opened.port;
  // True only when this call applied the settings. A port taken over unchanged is not the dialog's
  // own, and DestroyWindow leaves it open.
  m_bOwnPort = opened.configured;
  EnablePortBoxes(false);
}

void CSelfCmdTest::OnBnClickedClose() {
  if (m_bSharedPort) return;
  // The worker uses the port's handle, so it has to be gone before the port can be closed.
  if (WorkerRunning() || m_pThread) StopWorker();
  // Looked up again by number, since the port may have left the list since it was opened; then
  // only the dialog's own state is reset.
  CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
  if (!port) {
    m_pPort = nullptr;
    m_bOwnPort = false;
    EnablePortBoxes(true);
    return;
  }
  // Modules on the port rely on it. The refusal leaves m_pPort as it is, so sending can go on, but
  // a running worker has already been stopped.
  if (!port->m_DeviceInfoList.empty()) {
    kiv::appMessageBox(QStringLiteral("该串口底下存在设备，此处无权关闭串口"));
    return;
  }
  ClosePortObject(port);
  m_pPort = nullptr;
  m_bOwnPort = false;
  EnablePortBoxes(true);
}

// Turns the text into bytes, adds the CRC if wanted, does one exchange and appends both sides to
// the histories. The exchange blocks the calling thread until the reply or the time-out.
void CSelfCmdTest::SendFrame() {
  using namespace self_cmd_test;
  // Runs on the UI thread ("Hex send") or on the timed-send worker; controls are read and written
  // on the UI thread only.
  QString text;
  bool crc = false, timed = false;
  // All three values are taken in one visit to the UI thread, so they belong to the same moment
  // even when the worker calls.
  kiv::runOnUiThread([&] {
    text = kiv::itemText(this, IDC_SEND_TEXT);
    crc = kiv::isChecked(this, IDC_ADD_CRC) == kiv::BST_CHECKED;
    timed = kiv::isChecked(this, IDC_TIMED) == kiv::BST_CHECKED;
  });
  if (!m_pPort) {
    kiv::appMessageBox(QStringLiteral("串口未打开"));
    return;
  }
  if (text.isEmpty() || text.size() > kMaxTextLength) {
    Log(QStringLiteral("数据长度超范围[1~255]"));
    return;
  }
  // A timed run has greyed the controls with kTimedStart already, and per-frame messages would
  // make them flicker. The early returns lie above this line, so each kSendStart is followed by
  // its kSendEnd.
  if (!timed) kiv::postMessage(this, WM_TESTER_STATE, kSendStart, 0);
  text = text.toUpper();
  const QByteArray narrow = RequestText(text);
  uint8_t request[kFrameBufferSize];
  int count = 0;
  // The limit keeps two bytes free, because AppendCrc writes behind the parsed bytes.
  if (!ParseHexText(narrow.constData(), int(narrow.size()), request, kFrameBufferSize - 2, &count)) {
    kiv::appMessageBox(QStringLiteral("发送内容不规范，发送失败"));
  } else {
    if (crc) {
      // AppendCrc also raises count: six typed bytes become eight, and request[6] and request[7]
      // are added to the text so that the history shows what really went out.
      AppendCrc(request, &count);
      // Avoids a double space when the typed text ends with one.
      if (!text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
      text += QString::asprintf("%02X %02X", request[count - 2], request[count - 1]);
    }
    const int expected = ExpectedReplyLength(request, count);
    uint8_t reply[kFrameBufferSize] = {};
    int32_t length = std::min(expected, kFrameBufferSize);  // never more than the buffer holds
    const int32_t got = QMR8642K_WriteReadChar(m_pPort->m_hDevice, request, count, reply, &length, m_pPort->m_nTimeout);
    // A failed exchange goes to the log only; neither history gets a line, so the two stay in
    // step.
    if (got <= 0) {
      Log(QStringLiteral("发送数据异常"));
    } else {
      // Three characters for each byte and one for the end: a reply of 5 bytes fills 15 characters
      // and the zero goes to hex[15].
      char hex[3 * kFrameBufferSize + 1];
      // Bounds the conversion by the buffer, whatever count the library returns.
      const int stored = std::min<int>(got, kFrameBufferSize);
      kiv::BytesToHexText(stored, reply, hex);
      hex[3 * stored] = '\0';
      const QString received = kiv::AnsiToWide(hex);
      kiv::runOnUiThread([&] { AppendHistory(text, received); });
    }
  }
  if (!timed) kiv::postMessage(this, WM_TESTER_STATE, kSendEnd, 0);
}

// Adds one line to each history. Both are cleared together as soon as one is over the limit, so
// that a sent line and its reply keep the same position.
void CSelfCmdTest::AppendHistory(const QString& sent, const QString& received) {
  if (m_pSendHistory->toPlainText().size() > kHistoryLimit || m_pRecvHistory->toPlainText().size() > kHistoryLimit) {
    m_pSendHistory->clear();
    m_pRecvHistory->clear();
  }
  for (auto [edit, line] : {std::pair{m_pSendHistory, sent}, std::pair{m_pRecvHistory, received}}) {
    // The user may have clicked into the text, and insertPlainText writes at the cursor.
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText(line + QLatin1Char('\n'));
  }
}

void CSelfCmdTest::OnBnClickedTimed() {
  if (kiv::isChecked(this, IDC_TIMED) == kiv::BST_CHECKED) {
    // A refused start, such as with no open port or a bad interval, takes the tick back so that
    // the box does not claim a running timer.
    if (!StartWorker(0)) kiv::setCheck(this, IDC_TIMED, kiv::BST_UNCHECKED);
  } else {
    m_bTimedSend = 0;
    StopWorker();
  }
}

// Worker body of the timed sending. The text is tested here once, but SendFrame reads the box
// again each time, so edits made meanwhile go out with the next frame.
unsigned CSelfCmdTest::TimedSendThreadProc() {
  QString text;
  kiv::runOnUiThread([&] { text = kiv::itemText(this, IDC_SEND_TEXT); });
  if (text.isEmpty()) {
    kiv::appMessageBox(QStringLiteral("发送框无数据，退出定时发送"));
  } else {
    kiv::postMessage(this, WM_TESTER_STATE, kTimedStart, 0);
    // A stop arriving just before this reset is not lost: StopWorker clears the flag before it
    // sets the event, and the loop tests the flag first.
    m_WakeEvent.reset();
    while (m_bTimedSend) {
      SendFrame();
      // The interval counts from the end of an exchange: with 1000 ms and a reply taking 50 ms,
      // frames start about 1050 ms apart. StopWorker's event ends the wait at once.
      m_WakeEvent.wait(m_nInterval);
    }
  }
  // Posted also when nothing was sent, since its handler is what unticks the timed box.
  kiv::postMessage(this, WM_TESTER_STATE, kTimedEnd, 0);
  return 0;
}

// m_pThread stays set after the thread has ended, until it is waited for and deleted, so the
// pointer alone does not mean a running worker.
bool CSelfCmdTest::WorkerRunning() const { return m_pThread && !m_pThread->finished(); }

// Starts the one worker in mode 0 (timed), 1 (speed test) or 2 (speed test with record). Returns 1
// when it runs and 0 when it was refused. What the worker needs is checked and stored here, on the
// UI thread, before the thread exists.
int CSelfCmdTest::StartWorker(int mode) {
  if (!m_pPort) {
    kiv::appMessageBox(QStringLiteral("串口未打开，请打开串口后操作。"));
    return 0;
  }
  if (WorkerRunning()) {
    kiv::appMessageBox(QStringLiteral("线程正在进行，请先退出再进行通信"));
    return 0;
  }
  // Frees the object of a finished worker before its slot is used again.
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);
  std::function<unsigned()> proc;
  if (mode == 0) {
    // A text that is no number in the range gets the range box, and nothing is sent.
    const std::optional<int64_t> interval =
        kiv::CheckStoredItem(this, IDC_INTERVAL, self_cmd_test::kIntervalRange);
    if (!interval) return 0;
    m_nInterval = int(*interval);
    // Set before the thread starts; otherwise its loop could see 0 and end without sending.
    m_bTimedSend = 1;
    proc = [this] { return TimedSendThreadProc(); };
  } else {
    SSpeedTestRun run;
    if (!PrepareSpeedRequest(&run)) return 0;
    m_bRecord = mode == 2;
    run.bRecord = m_bRecord;
    m_SpeedRun = run;
    m_bSpeedTest = 1;
    proc = [this] {
      // Works on a copy of m_SpeedHooks. Posting and statistics are always bound to this dialog,
      // while a message hook that is already set is kept and the message box is only the fallback.
      SSpeedTestHooks hooks = m_SpeedHooks;
      hooks.postState = [this](WPARAM code, LPARAM l) { kiv::postMessage(this, WM_TESTER_STATE, code, l); };
      hooks.showStatistics = [this](const QString& text) {
        kiv::runOnUiThread([&] { m_pStatistics->setText(text); });
      };
      if (!hooks.message) hooks.message = [](const QString& text) { kiv::appMessageBox(text); };
      m_LastSpeedResult = RunSpeedTest(m_SpeedRun, m_bSpeedTest, hooks);
      return 0u;
    };
  }
  // Created suspended so that automatic deletion is off before the thread can run; StopWorker
  // needs the object to wait on.
  m_pThread = kiv::WorkerThread::AfxBeginThread(proc, true);
  m_pThread->m_bAutoDelete = false;
  m_pThread->ResumeThread();
  return 1;
}

// Collects the request and the port's settings into run, so that the speed test needs no control
// and no port object. Must run on the UI thread with m_pPort set, which StartWorker has checked.
bool CSelfCmdTest::PrepareSpeedRequest(SSpeedTestRun* run) {
  using namespace self_cmd_test;
  m_pStatistics->clear();
  const QString text = kiv::itemText(this, m_nCmdSource == 0 ? IDC_SEND_TEXT : IDC_COMMAND);
  if (text.isEmpty()) {
    kiv::appMessageBox(QStringLiteral("数据内容为空，退出测试"));
    return false;
  }
  const QString upper = text.toUpper();
  const QByteArray narrow = RequestText(upper);
  uint8_t request[kFrameBufferSize];
  int count = 0;
  if (text.size() > kMaxTextLength ||
      !ParseHexText(narrow.constData(), int(narrow.size()), request, kFrameBufferSize - 2, &count)) {
    kiv::appMessageBox(QStringLiteral("数据内容错误，退出测试"));
    return false;
  }
  // The CRC box belongs to the send box; text from the command box is used as it stands.
  if (m_nCmdSource == 0 && kiv::isChecked(this, IDC_ADD_CRC) == kiv::BST_CHECKED) AppendCrc(request, &count);
  // Shorter requests start no test. Three typed bytes reach five only from the send box with the
  // CRC ticked.
  if (count < 5) return false;
  run->hDevice = m_pPort->m_hDevice;
  run->nTimeout = m_pPort->m_nTimeout;
  // A gap of 0 ms means that no gap is kept.
  run->bGapOn = m_pPort->m_nPacketGap != 0;
  run->nGapMs = m_pPort->m_nPacketGap;
  run->request = QByteArray(reinterpret_cast<const char*>(request), count);
  // The text as typed, in upper case; CRC bytes added above are in request only.
  run->strRequestText = upper;
  run->strFolder = kiv::GetAppDirectory();
  return true;
}

// Ends whichever worker runs and waits for it. The flags fall before the event is set: a worker
// woken first could find its flag still up and send once more.
void CSelfCmdTest::StopWorker() {
  m_bTimedSend = 0;
  m_bSpeedTest = 0;
  m_WakeEvent.set();
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);
  // Cleared only after the wait, when no worker needs the wake-up any more.
  m_WakeEvent.reset();
}

void CSelfCmdTest::OnBnClickedSpeedStop() {
  m_bSpeedTest = 0;
  StopWorker();
}

// Keeps to the pairs a serial port accepts: 1.5 stop bits only with 5 data bits, and 2 stop bits
// only with more than 5. Choosing 5 while 2 is set puts the data bits back to 8; choosing 8 while
// 1.5 is set puts the stop bits to 1.
void CSelfCmdTest::OnSelchangeDataBits() {
  using namespace self_cmd_test;
  QComboBox* data = kiv::comboItem(this, linebox::IDC_DATA_BITS);
  QComboBox* stop = kiv::comboItem(this, linebox::IDC_STOP_BITS);
  const int d = kiv::comboSelection(data), s = kiv::comboSelection(stop);
  if (d == kFiveBits && s == kStopTwo) {
    kiv::appMessageBox(QStringLiteral("此数据位下停止位不能是2"));
    kiv::setComboSelection(data, kEightBits);
  } else if (d != kFiveBits && s == kStopOneHalf) {
    kiv::appMessageBox(QStringLiteral("此数据位下停止位不能是1.5"));
    kiv::setComboSelection(stop, kStopOne);
  }
}

// The same rule seen from the other box. Here only the stop bits are corrected: choosing 1.5 with
// 8 data bits, or 2 with 5, falls back to 1.
void CSelfCmdTest::OnSelchangeStopBits() {
  using namespace self_cmd_test;
  QComboBox* data = kiv::comboItem(this, linebox::IDC_DATA_BITS);
  QComboBox* stop = kiv::comboItem(this, linebox::IDC_STOP_BITS);
  const int d = kiv::comboSelection(data), s = kiv::comboSelection(stop);
  if (s == kStopOneHalf && d != kFiveBits) {
    kiv::appMessageBox(QStringLiteral("此停止位下数据位只能是5"));
    kiv::setComboSelection(stop, kStopOne);
  } else if (s == kStopTwo && d == kFiveBits) {
    kiv::appMessageBox(QStringLiteral("此停止位下数据位不能试5"));
    kiv::setComboSelection(stop, kStopOne);
  }
}

void CSelfCmdTest::OnSelchangeFunction() {
  const int i = kiv::comboSelection(kiv::comboItem(this, IDC_FUNCTION));
  m_pHelp->setPlainText(FunctionHelpText(i).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Asks the visible builder page for a frame and writes it to the command box as hex. When the page
// builds nothing, the box keeps its old text.
void CSelfCmdTest::OnBnClickedMake() {
  uint8_t frame[8];
  int length = 0;
  const bool built = m_pTab->currentIndex() == 0 ? m_pPageByType->MakeCommand(frame, &length)
                                                  : m_pPageByAddr->MakeCommand(frame, &length);
  if (!built) return;
  // Sized for the full frame of 8 bytes: 24 characters, with the zero at hex[24].
  char hex[3 * 8 + 1];
  kiv::BytesToHexText(length, frame, hex);
  hex[3 * length] = '\0';
  kiv::setItemText(this, IDC_COMMAND, kiv::AnsiToWide(hex));
}

void CSelfCmdTest::OnBnClickedCopyToSend() {
  kiv::setItemText(this, IDC_SEND_TEXT, kiv::itemText(this, IDC_COMMAND));
}

LRESULT CSelfCmdTest::onMessage(unsigned msg, WPARAM w, LPARAM l) {
  if (msg == WM_TESTER_STATE) OnTesterState(w, l);
  return 0;
}

// Runs on the UI thread for the states the workers and SendFrame post, so that the controls match
// what is going on.
void CSelfCmdTest::OnTesterState(WPARAM code, LPARAM l) {
  auto enable = [this](std::initializer_list<int> ids, bool on) {
    for (int id : ids) kiv::enableItem(this, id, on);
  };
  switch (code) {
    case kSpeedStart:
      enable({IDC_HEX_SEND, IDC_SPEED_TEST, IDC_SPEED_RECORD, IDC_TIMED}, false);
      enable({IDC_SPEED_STOP}, true);
      enable({IDC_ADD_CRC}, m_nCmdSource == 0);
      break;
    case kSpeedEnd:
      enable({IDC_HEX_SEND, IDC_SPEED_TEST, IDC_SPEED_RECORD, IDC_TIMED, IDC_ADD_CRC}, true);
      enable({IDC_SPEED_STOP}, false);
      m_pProgress->setValue(99);
      break;
    case kSendStart:
    case kSendEnd:
      // One line for both states: false at the start of a send, true at its end.
      enable({IDC_HEX_SEND, IDC_SPEED_TEST, IDC_SPEED_RECORD, IDC_SPEED_STOP, IDC_TIMED}, code == kSendEnd);
      break;
    case kTimedStart:
    case kTimedEnd:
      // The timed box is left out on purpose: unticking it is how the user ends the run.
      enable({IDC_HEX_SEND, IDC_SPEED_TEST, IDC_SPEED_RECORD, IDC_SPEED_STOP}, code == kTimedEnd);
      // Needed when the run ended by itself, as with an empty send box.
      if (code == kTimedEnd) kiv::setCheck(this, IDC_TIMED, kiv::BST_UNCHECKED);
      break;
    case kExchange:
      // Wraps round every 100 exchanges: number 250 shows as 50. The bar shows activity, not a
      // share of a known total.
      m_pProgress->setValue(int(l % 100));
      break;
    default:
      break;
  }
}

void CSelfCmdTest::OnClose() {
  m_bTimedSend = 0;
  m_bSpeedTest = 0;
  StopWorker();
  // Comes before done(), so that a port still holding modules brings up its message while the
  // dialog is there.
  OnBnClickedClose();
  done(QDialog::Rejected);
}

// The base handler is not called, as it would end the dialog through reject(); OnClose does so
// itself.
void CSelfCmdTest::closeEvent(QCloseEvent* event) {
  event->accept();
  OnClose();
}

// Esc arrives here through reject() and the window's close button through OnClose, so both are
// cleaned up the same way.
void CSelfCmdTest::done(int result) {
  DestroyWindow();
  QDialog::done(result);
}

void CSelfCmdTest::DestroyWindow() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  // Comes first, as the worker may still be in an exchange on the port released below.
  StopWorker();
  // A port the dialog opened goes with it unless a search found modules on it meanwhile.
  if (m_bOwnPort && !m_bSharedPort) {
    CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
    // The pointer has to match too: another object may have been opened under this number since.
    if (port && port == m_pPort) theApp.m_Ports.CloseIfUnused(port);
  }
  m_pPort = nullptr;
  m_bOwnPort = false;
}
