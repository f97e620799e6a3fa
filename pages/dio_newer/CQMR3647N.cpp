#include "pages/dio_newer/CQMR3647N.h"

#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "platform/DialogBuilder.h"

#include <QDateTime>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
namespace qmr3647n {

using namespace kiv::dio_newer;
using kiv::digital::SDOChannels;

constexpr int kDIKind = 4, kDOKind = 8;
constexpr int kChannels = 8;
constexpr int kRecorderFrame = 1726;

const char* const kDISuffixes[] = {"DI输入", "计数器", "低到高锁存", "高到低锁存", "频率"};
const char* const kDOSuffixes[] = {"立即输出", "低到高延时输出", "高到低延时输出", "脉冲输出"};

}  // namespace qmr3647n
}  // namespace

void CQMR3647N::AddAboveSides(QWidget* outer, QVBoxLayout* column) {
  using namespace qmr3647n;
  // The recorder fills its frame, a group box without caption.
  auto* frame = kiv::makeControl<QGroupBox>(kRecorderFrame, QString(), outer);
  auto* frameLayout = new QVBoxLayout(frame);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 2, kDIKind | kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frameLayout->addWidget(m_pRecorder);
  column->addWidget(frame);
  m_pRecorder->show();
}

void CQMR3647N::SidesMade() {
  // Headers are kept before the sides' first reads arrive.
  connect(DISide(), &CNewerDIPage::modesChanged, this, [this] { SetHeaders(); });
  connect(DOSide(), &CNewerDOPage::modesChanged, this, [this] { SetHeaders(); });
  // A poll the module did not answer records no row.
  connect(DOSide(), &CNewerDOPage::statesPolled, this, [this](bool statesRead) {
    if (statesRead) SaveDORow();
  });
  connect(DISide(), &CNewerDIPage::statesPolled, this, [this] { SaveDIRow(); });
}

QString CQMR3647N::CsvHeader(const QString& prefix, const char* const* suffixes, int suffixCount, const int32_t* modes,
                             int channels, bool dropUnknown) {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < channels; ++ch) {
    const int32_t mode = modes[ch];
    if (dropUnknown && (mode < 0 || mode >= suffixCount)) continue;
    const QString suffix = mode >= 0 && mode < suffixCount ? QStringLiteral("(%1)").arg(QString::fromUtf8(suffixes[mode]))
                                                           : QString();
    header += PadCsvField(prefix + QString::number(ch) + suffix);
  }
  return header;
}

QString CQMR3647N::DIHeader(const int32_t* modes, int channels, bool dropUnknown) {
  using namespace qmr3647n;
  return CsvHeader(QStringLiteral("DI"), kDISuffixes, int(std::size(kDISuffixes)), modes, channels, dropUnknown);
}

QString CQMR3647N::DOHeader(const int32_t* modes, int channels, bool dropUnknown) {
  using namespace qmr3647n;
  return CsvHeader(QStringLiteral("DO"), kDOSuffixes, int(std::size(kDOSuffixes)), modes, channels, dropUnknown);
}

void CQMR3647N::SetHeaders() {
  using namespace qmr3647n;
  if (!m_pRecorder || !DISide() || !DOSide()) return;
  std::array<int32_t, kChannels> diModes{}, doModes{};
  {
    SDIChannels& in = DISide()->Shared();
    std::lock_guard lock(in.lock);
    for (int ch = 0; ch < kChannels; ++ch) diModes[size_t(ch)] = int32_t(in.At(DIValue::Mode, ch).ValueOr(kNoMode));
  }
  {
    SDOChannels& out = DOSide()->Shared();
    std::lock_guard lock(out.lock);
    for (int ch = 0; ch < kChannels; ++ch) doModes[size_t(ch)] = out.modes[size_t(ch)].ValueOr(-1);
  }
  m_pRecorder->SetHeader(DOHeader(doModes.data(), kChannels), 1, kDOKind);
  m_pRecorder->SetHeader(DIHeader(diModes.data(), kChannels), 1, kDIKind);
}

// The output states of the DO poll.
void CQMR3647N::SaveDORow() {
  using namespace qmr3647n;
  if (!m_pRecorder || !m_pRecorder->IsRecording()) return;
  CRecordRow row(QDateTime::currentDateTime());
  SDOChannels& out = DOSide()->Shared();
  std::lock_guard lock(out.lock);
  for (int ch = 0; ch < kChannels; ++ch) row.Field(out.states[size_t(ch)], [](int32_t s) { return QString::number(s); });
  m_pRecorder->WriteLine(row.Line(), 1, kDOKind);
}

// What the DI poll read: the input state, the count in mode 1, the raw frequency (0.1 Hz) in mode 4;
// a channel whose value the poll did not read (a failed read, a count or frequency of a channel not
// shown) gets an empty field, and a poll that read nothing no row.
void CQMR3647N::SaveDIRow() {
  using namespace qmr3647n;
  if (!m_pRecorder || !m_pRecorder->IsRecording()) return;
  CRecordRow row(QDateTime::currentDateTime());
  CNewerDIPage* side = DISide();
  SDIChannels& in = side->Shared();
  std::lock_guard lock(in.lock);
  for (size_t ch = 0; ch < size_t(kChannels); ++ch) {
    const uint32_t mode = in.At(DIValue::Mode, int(ch)).ValueOr(kNoMode);
    const DIValue v = mode == 1 ? DIValue::Count : mode == 4 ? DIValue::Frequency : DIValue::State;
    row.Field(side->Polled(v, int(ch)), [](uint32_t n) { return QString::number(n); });
  }
  m_pRecorder->WriteLine(row.Line(), 1, kDIKind);
}
