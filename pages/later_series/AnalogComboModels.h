#pragma once
// The later series' analog combination modules as rows of the register-level input page
// (dialogs/analog/CRegisterAIPage): the eight-input, two-output QMR-344E and the QMR-3518 (four
// inputs, two outputs, four digital inputs and four outputs).
#include "dialogs/analog/AIListTypes.h"
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/RegisterAIModel.h"
#include "dialogs/analog/RegisterInputs.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

class CAOListDlg;
class QTabWidget;
namespace kiv {
class Clock;
}

namespace kiv::later_series {

extern const kiv::register_ai::SRegisterAIModel kModel344E;
// The two outputs' ranges (list and parameter window).
std::span<const SRangeEntry> OutputRanges344E();

extern const kiv::register_ai::SRegisterAIModel kModel3518;
// The QMR-3518's output ranges: the AO list takes the first two, the parameter window all.
std::span<const SRangeEntry> OutputRanges3518();

// The outputs' settings a parameter pass read, into their records (a failed read keeps its fields).
void StoreOutputBlock(const kiv::register_ai::reg::SOutputBlock& block, std::span<SAOChannelData> records);
// The outputs' CSV header: "Time", then "AO<j>(<unit of its range>)".
QString OutputsHeader(std::span<const SAOChannelData> records);
// A model's read-back of an output's code over its range: the value and its text, not read where
// the model has no conversion for the range.
using ReadBackOf = kiv::ReadValue<std::pair<float, QString>> (*)(uint16_t range, uint16_t code);
kiv::ReadValue<std::pair<float, QString>> OutputReadBack344E(uint16_t range, uint16_t code);
kiv::ReadValue<std::pair<float, QString>> OutputReadBack3518(uint16_t range, uint16_t code);
// The outputs' read-back of a reading's codes (none: their read failed): each code as read, its
// value and text over its output's range (not read while the code or the range is not); the
// records take the codes read.
void TakeReadBack(const std::optional<std::vector<uint16_t>>& read, ReadBackOf convert,
                  std::span<SAOChannelData> records, std::span<kiv::ReadValue<uint16_t>> codes,
                  std::span<kiv::ReadValue<float>> values, std::span<kiv::ReadText> texts);
// The outputs' recorded row: one field per output, empty where its text is not read (no row when
// none is).
CRecordRow ReadBackRow(const QDateTime& time, std::span<const kiv::ReadText> texts);
// The outputs' live list as tab "AO" (its port is set once the page has found it).
CAOListDlg* AddOutputsTab(QTabWidget* tab, const QString& model, int address, std::span<SAOChannelData> records,
                          std::span<const SRangeEntry> ranges, kiv::Clock* clock);

namespace comboids {
constexpr int kReadAO = 1399;  // check box "AO": the outputs' reading
// The QMR-3518's other reading switches, its safe mode, and its digital rows.
constexpr int kReadDI = 2685, kReadDO = 2577, kSafeMode = 2449;
constexpr int kDIGroup = 2731, kDOGroup = 2732;
constexpr int kDIPictures[] = {2534, 2536, 2537, 2538};
constexpr int kDIEdits[] = {2603, 2605, 2607, 2609};
constexpr int kDIRows[] = {2604, 2606, 2608, 2610};
constexpr int kDOPictures[] = {57349, 57352, 57353, 57354};
constexpr int kDOEdits[] = {2596, 2597, 2599, 2601};
constexpr int kDORows[] = {2595, 2598, 2600, 2602};
}  // namespace comboids

}  // namespace kiv::later_series
