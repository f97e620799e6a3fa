/*
 * Builds the display page and turns each user action into one module call. The decimal-point
 * position is read first on a worker and shown by the closure it hands back; the buttons read or
 * write the number and the symbol word. A typed word is checked before any call, and a held value
 * changes only after the module has given or taken it. When a write is refused, the edit goes back
 * to that held value. The single and mixed groups have their own edits but share m_Data and
 * m_Symbols.
 */
#include "pages/output_counter/CQMR3870.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/output_counter/Models.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace qmr3870 {

namespace ids70 = kiv::output_counter::ids3870;
namespace oc = kiv::output_counter;
namespace form = kiv::form;

constexpr int k3870EditWidth = 60;  // dialog units

// The page's busy state for the duration of one call.
class BusyCall {
 public:
  // Tied to scope, so each early return of a handler still ends the busy state; the page must
  // outlive the object, which keeps a bare pointer.
  explicit BusyCall(CBaseDlgClass* page) : m_pPage(page) { m_pPage->OnPageBusy(0, 0); }
  ~BusyCall() { m_pPage->OnPageBusy(1, 0); }
  BusyCall(const BusyCall&) = delete;
  BusyCall& operator=(const BusyCall&) = delete;

 private:
  CBaseDlgClass* m_pPage;
};

}  // namespace qmr3870
}  // namespace

CQMR3870::CQMR3870(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_FirstReads(this) {}

void CQMR3870::CreateControls(unsigned) {
  using namespace qmr3870;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3870(数码管显示)"), ids70::kCaption);
  auto* layout = new QVBoxLayout(outer);
  auto* single = new QGroupBox(QStringLiteral("单显部分"), outer);
  auto* grid = new QGridLayout(single);
  QStringList points;
  // The list order matters: the chosen index itself is sent to the module as the position, so
  // reordering the items would change what is written.
  for (const char* item : oc::kDecimalPointItems) points << QString::fromUtf8(item);
  form::labelledRow(grid, 0, QStringLiteral("小数点位置"), {oc::CounterCombo(ids70::kDecimalPoint, single, points)});
  form::labelledRow(grid, 1, QStringLiteral("数据显示"),
                    {form::edit(ids70::kData, single, k3870EditWidth), form::button(ids70::kReadData, QStringLiteral("读取"), single),
                     form::button(ids70::kDisplayData, QStringLiteral("设置"), single)});
  form::labelledRow(grid, 2, QStringLiteral("特殊符号"),
                    {form::edit(ids70::kSymbols, single, k3870EditWidth), form::button(ids70::kReadSymbols, QStringLiteral("读取"), single),
                     form::button(ids70::kDisplaySymbols, QStringLiteral("设置"), single)});
  layout->addWidget(single);
  auto* mixed = new QGroupBox(QStringLiteral("混合显示部分"), outer);
  auto* mgrid = new QGridLayout(mixed);
  form::labelledRow(mgrid, 0, QStringLiteral("数据显示"), {form::edit(ids70::kMixedData, mixed, k3870EditWidth),
                                                       form::button(ids70::kReadMixed, QStringLiteral("读取"), mixed)});
  form::labelledRow(mgrid, 1, QStringLiteral("特殊符号"), {form::edit(ids70::kMixedSymbols, mixed, k3870EditWidth),
                                                       form::button(ids70::kDisplayMixed, QStringLiteral("设置"), mixed)});
  layout->addWidget(mixed);
  layout->addStretch(1);
  // The activated signal comes only from the user's choice, so selecting an item from code when a
  // read value is shown sends nothing back to the module.
  connect(kiv::comboItem(this, ids70::kDecimalPoint), &QComboBox::activated, this, [this] { OnCbnSelchangeDecimalPoint(); });
  kiv::onClicked(this, ids70::kReadData, [this] { OnBnClickedReadData(); });
  kiv::onClicked(this, ids70::kDisplayData, [this] { OnBnClickedDisplayData(); });
  kiv::onClicked(this, ids70::kReadSymbols, [this] { OnBnClickedReadSymbols(); });
  kiv::onClicked(this, ids70::kDisplaySymbols, [this] { OnBnClickedDisplaySymbols(); });
  kiv::onClicked(this, ids70::kReadMixed, [this] { OnBnClickedReadMixed(); });
  kiv::onClicked(this, ids70::kDisplayMixed, [this] { OnBnClickedDisplayMixed(); });
}

bool CQMR3870::OnInitDialog() {
  using namespace qmr3870;
  if (!FindPort()) return false;
  // Handle and address are copied here so that the reading code does not reach into the page from
  // the worker.
  const int32_t h = Handle();
  const int a = m_nAddress;
  m_FirstReads.start([this, h, a](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    int32_t position = 0;
    const kiv::ReadValue<int> read = kiv::FromCall(QMR8642K_GetDecimalPoint(h, a, &position), position);
    if (!read) cycle.log(QStringLiteral("读取小数点位置失败"));
    return [this, read] {
      m_DecimalPoint = read;
      kiv::ShowRead(this, ids70::kDecimalPoint, read);
    };
  });
  return true;
}

// ---- the user's calls ----

void CQMR3870::OnCbnSelchangeDecimalPoint() {
  using namespace qmr3870;
  QComboBox* combo = kiv::comboItem(this, ids70::kDecimalPoint);
  const int position = combo->currentIndex();
  const BusyCall busy(this);
  if (QMR8642K_SetDecimalPoint(Handle(), m_nAddress, position)) {
    m_DecimalPoint = kiv::ReadOf(position);
    return;
  }
  Log(QStringLiteral("修改小数点位置失败"));
  kiv::ShowRead(combo, m_DecimalPoint);  // refused: the module's position (none when never read)
}

// Gives nothing when the check refuses the text; the callers then return before they enter the
// busy state or send a word.
std::optional<int32_t> CQMR3870::TypedWord(int id) {
  const std::optional<int64_t> value = kiv::CheckStoredItem(this, id, kiv::kOneRegister);
  if (!value) return std::nullopt;
  ShowWord(id, int32_t(*value));
  return int32_t(*value);
}

// The mask keeps the low 16 bits, so a sign-extended word still shows as 0..65535: -1 gives 65535,
// and 65536 would give 0.
void CQMR3870::ShowWord(int id, int32_t value) { kiv::setItemText(this, id, QString::number(value & 0xFFFF)); }

// Map formats only a value that was read, with the same mask as ShowWord; one never read passes
// through as not read instead of turning into a 0.
void CQMR3870::ShowHeld(int id, const kiv::ReadValue<int32_t>& held) {
  kiv::ShowRead(this, id, held.Map([](int32_t v) { return QString::number(v & 0xFFFF); }));
}

void CQMR3870::OnBnClickedReadData() {
  using namespace qmr3870;
  int32_t data = 0;
  const BusyCall busy(this);
  // A failed read leaves both m_Data and the edit as they were, so a later refused write can still
  // go back to the last known number.
  if (!QMR8642K_ReadData(Handle(), m_nAddress, &data)) {
    Log(QStringLiteral("单显部分 读取数据失败"));
    return;
  }
  m_Data = kiv::ReadOf(data);
  ShowWord(ids70::kData, data);
}

void CQMR3870::OnBnClickedDisplayData() {
  using namespace qmr3870;
  const std::optional<int32_t> data = TypedWord(ids70::kData);
  if (!data) return;
  const BusyCall busy(this);
  if (QMR8642K_DisplayData(Handle(), m_nAddress, *data)) {
    // Stored only once the module has taken the word, which keeps m_Data usable as the value to
    // fall back on.
    m_Data = kiv::ReadOf(*data);
    return;
  }
  Log(QStringLiteral("单显部分 显示数据失败"));
  ShowHeld(ids70::kData, m_Data);
}

void CQMR3870::OnBnClickedReadSymbols() {
  using namespace qmr3870;
  int32_t word = 0;
  const BusyCall busy(this);
  if (!QMR8642K_ReadSpecialSymbols(Handle(), m_nAddress, &word)) {
    Log(QStringLiteral("单显部分 读特殊符号失败"));
    return;
  }
  m_Symbols = kiv::ReadOf(word);
  ShowWord(ids70::kSymbols, word);
}

void CQMR3870::OnBnClickedDisplaySymbols() {
  using namespace qmr3870;
  const std::optional<int32_t> word = TypedWord(ids70::kSymbols);
  if (!word) return;
  const BusyCall busy(this);
  if (QMR8642K_DisplaySpecialSymbols(Handle(), m_nAddress, *word)) {
    m_Symbols = kiv::ReadOf(*word);
    return;
  }
  Log(QStringLiteral("单显部分 显示特殊符号失败"));
  ShowHeld(ids70::kSymbols, m_Symbols);
}

void CQMR3870::OnBnClickedReadMixed() {
  using namespace qmr3870;
  int32_t data = 0, word = 0;
  const BusyCall busy(this);
  if (!QMR8642K_ReadDataSymbols(Handle(), m_nAddress, &data, &word)) {
    Log(QStringLiteral("混显部分 读数据及特殊符号失败"));
    return;
  }
  // Both words come from one call and replace the values the single group falls back on as well;
  // that group's edits are not redrawn here.
  m_Data = kiv::ReadOf(data);
  m_Symbols = kiv::ReadOf(word);
  ShowWord(ids70::kMixedData, data);
  ShowWord(ids70::kMixedSymbols, word);
}

void CQMR3870::OnBnClickedDisplayMixed() {
  using namespace qmr3870;
  const std::optional<int32_t> data = TypedWord(ids70::kMixedData);
  if (!data) return;
  // Checked one after the other, so a refused number stops the action before the symbols are
  // looked at, and nothing is sent unless both are valid.
  const std::optional<int32_t> word = TypedWord(ids70::kMixedSymbols);
  if (!word) return;
  const BusyCall busy(this);
  // One call carries both words, so the held pair is replaced together or not at all.
  if (QMR8642K_DisplayDataSymbols(Handle(), m_nAddress, *data, *word)) {
    m_Data = kiv::ReadOf(*data);
    m_Symbols = kiv::ReadOf(*word);
    return;
  }
  Log(QStringLiteral("混显部分 显示数据及特殊符号失败"));
  ShowHeld(ids70::kMixedData, m_Data);
  ShowHeld(ids70::kMixedSymbols, m_Symbols);
}
