/*
 * Implements five output delay lists with one row class and one list class, driven by kDelayKinds.
 * An entry of that table supplies the record field, the register calls, the file key and the
 * control texts; CDelayList passes its spec to CBatchList and the whole entry to its rows. A value
 * is carried as the 32 bits of an int32_t and is taken as unsigned only at the register calls and
 * in the edit's text. CheckTyped tells whether the typed text may be used, and Values delivers it
 * as a number.
 */
#include "dialogs/digital/CDelayList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/ChannelIni.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace delay_list {

using namespace kiv::batch;
using D = SDigitalChannelParam;

// Values of channels first..last: registers from base + 2 * first.
template <int Base>
bool readInput(int32_t h, int a, int32_t* values, int count) {
  // Starts at channel 0 and asks for count values; delays above 2147483647 arrive as negative
  // int32_t numbers with the same bits.
  return QMR8642K_ReadInputRegsUInt32(h, a, Base, count, reinterpret_cast<uint32_t*>(values)) != 0;
}
template <int Base>
bool writeLowFirst(int32_t h, int a, const int32_t* values, int first, int last) {
  // values[0] belongs to channel first, not to channel 0. With Base 7700 and channels 3..5 this
  // starts at register 7706 and passes a count of 3.
  return QMR8642K_WriteMultiRegsUInt32(h, a, Base + 2 * first, last - first + 1,
                                       reinterpret_cast<const uint32_t*>(values)) != 0;
}
template <int Base>
bool readHighFirst(int32_t h, int a, int32_t* values, int count) {
  return QMR8642K_ReadMultiRegsUInt32_BigEndian(h, a, Base, count, reinterpret_cast<uint32_t*>(values)) != 0;
}
template <int Base>
bool writeHighFirst(int32_t h, int a, const int32_t* values, int first, int last) {
  // Same channel arithmetic as writeLowFirst, but the word order must match readHighFirst: with
  // the two words swapped, a delay of 1 would become 65536.
  return QMR8642K_WriteMultiRegsUInt32_BigEndian(h, a, Base + 2 * first, last - first + 1,
                                                 reinterpret_cast<const uint32_t*>(values)) != 0;
}

// Binds the load, store and known functions to one record member at compile time, so they cannot
// end up on different fields. Only the first parameter is filled in; the others stay at their
// defaults.
template <int32_t D::*Field>
constexpr std::array<Param, kMaxParams> delayParam(const char* key, ReadCall read, WriteCall write,
                                                   const char* readFailure, const char* writeFailure) {
  return {{{.key = key, .stored = storedField<D, Field>, .store = storeField<D, Field>, .read = read,
            .write = write, .readFailure = readFailure, .writeFailure = writeFailure, .range = kiv::kRegisterPair,
            .known = knownField<D, Field>}}};
}

constexpr int kEditWidth = 50;  // dialog units

}  // namespace delay_list
}  // namespace

namespace kiv::batch {

// The order must follow DelayKindIndex, whose values index this table. Lists and rows keep
// references to the entries, which works because the table lives as long as the program. Kinds may
// share control numbers since one list uses a single kind.
const DelayKind kDelayKinds[5] = {
    {.spec = {.iniSuffix = "_DICommonSetClickDelayTime.ini",
              .param = delay_list::delayParam<&SDigitalChannelParam::nJogDelay>(
                  "ClickDelayTime", delay_list::readInput<7700>, delay_list::writeLowFirst<7700>,
                  "读取点动延时时间失败！", "设置点动延时时间失败！")},
     .captionId = 2737, .caption = "点动延时时间", .editId = 2738, .unitId = 2739, .unit = "ms"},
    {.spec = {.iniSuffix = "_DICommonSetFlashClosingDelay.ini",
              .param = delay_list::delayParam<&SDigitalChannelParam::nFlashCloseDelay>(
                  "FlashClosingDelay", delay_list::readInput<7829>, delay_list::writeLowFirst<7829>,
                  "读取闪闭延时时间失败！", "设置闪闭延时时间失败！")},
     .captionId = 2734, .caption = "闪闭延时时间", .editId = 2735, .unitId = 2736, .unit = "ms"},
    {.spec = {.iniSuffix = "_DOCommonSetFlashDelayTime.ini",
              .param = delay_list::delayParam<&SDigitalChannelParam::nFlashBreakDelay>(
                  "FlashDelayTime", delay_list::readInput<7958>, delay_list::writeLowFirst<7958>,
                  "读取闪断延时时间失败！", "设置闪断延时时间失败！")},
     .captionId = 2737, .caption = "闪断延时时间", .editId = 2738, .unitId = 2739, .unit = "ms"},
    {.spec = {.iniSuffix = "_DOCommonSetHiToLowDelay.ini",
              .param = delay_list::delayParam<&SDigitalChannelParam::nHighToLowDelay>(
                  "HiToLowDelay", delay_list::readHighFirst<2891>, delay_list::writeHighFirst<2891>,
                  "读取高到低延时时间失败！", "设置高到低延时时间失败！")},
     .captionId = 2743, .caption = "高到低延时时间", .editId = 2741, .unitId = 2742, .unit = "0.1ms"},
    {.spec = {.iniSuffix = "_DOCommonSetLowToHiDelay.ini",
              .param = delay_list::delayParam<&SDigitalChannelParam::nLowToHighDelay>(
                  "LowToHiDelay", delay_list::readHighFirst<2762>, delay_list::writeHighFirst<2762>,
                  "读取低到高延时时间失败！", "设置低到高延时时间失败！")},
     .captionId = 2743, .caption = "低到高延时时间", .editId = 2741, .unitId = 2742, .unit = "0.1ms"},
};

}  // namespace kiv::batch

CDelayRow::CDelayRow(CBatchList& list, int nChannel, const kiv::batch::DelayKind& kind) : CReadRow(list, nChannel), m_kind(kind) {
  using namespace delay_list;
  QGridLayout* grid = Frame(QStringLiteral("DO%1").arg(nChannel), QStringLiteral("设置本通道"));
  // Only the first row carries the column caption; the edit stays in grid row 1 either way.
  if (nChannel == 0)
    grid->addWidget(kiv::makeControl<QLabel>(kind.captionId, QString::fromUtf8(kind.caption), m_pBox), 0, 0, 1, 2);
  grid->addWidget(kiv::form::edit(kind.editId, m_pBox, kEditWidth), 1, 0);
  grid->addWidget(kiv::makeControl<QLabel>(kind.unitId, QString::fromUtf8(kind.unit), m_pBox), 1, 1);
}

// A delay is 32 bits unsigned: 3000000000 shows as typed, not as a negative number.
void CDelayRow::ShowReads(const kiv::batch::Reads& reads) {
  const kiv::StoredRange range = m_kind.spec.param[0].range;
  // FileValue turns the stored bits back into the unsigned number: -1294967296 gives 3000000000.
  kiv::ShowRead(this, m_kind.editId, reads[0].Map([range](int32_t v) { return QString::number(kiv::batch::FileValue(v, range)); }));
}

kiv::batch::RowValues CDelayRow::Values() const {
  using namespace delay_list;
  RowValues v{};
  // Text that does not parse within the range leaves v[0] empty. The cast keeps the 32 bits, so
  // 3000000000 is held as -1294967296.
  if (const auto typed = kiv::ParseStoredValue(kiv::itemText(const_cast<CDelayRow*>(this), m_kind.editId),
                                               m_kind.spec.param[0].range))
    v[0] = int32_t(*typed);
  return v;
}

// An empty edit of a delay never read is no entry: the list writes nothing of it.
bool CDelayRow::CheckTyped() {
  // Both conditions are needed: an emptied edit of a known delay still goes through the range
  // check below and is not passed over.
  if (kiv::itemText(this, m_kind.editId).isEmpty() && !m_list.ParamKnown(m_nChannel, 0)) return true;
  return kiv::CheckStoredItem(this, m_kind.editId, m_kind.spec.param[0].range).has_value();
}

CDelayList::CDelayList(kiv::batch::DelayKindIndex kind, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                       int nChannels, SDigitalChannelParam* pParams, QWidget* parent)
    : CBatchList(kiv::batch::kDelayKinds[kind].spec, pPort, strModel, nAddress, nChannels, pParams, parent),
      m_kind(kiv::batch::kDelayKinds[kind]) {}

CBatchRow* CDelayList::MakeRow(int ch) { return new CDelayRow(*this, ch, m_kind); }
