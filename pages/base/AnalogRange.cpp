/*
 * Converts between raw module codes and engineering values, driven by constant tables that map a
 * range code to limits, unit and decimals. The limit lookups and formatters find a row and pass
 * its limits to one linear formula, while RawToValue and ValueToRaw take limits from the caller
 * and add a correction for certain device types. The same code number can mean different ranges in
 * different tables, so a code must stay with the functions of its own assignment. The only mutable
 * state is the notice record and notifier, both guarded by one mutex.
 */
#include "pages/base/AnalogRange.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <utility>

namespace {

// One row of a range table. prec < 0: the table's formatter does not know the code;
// hasLimits false: only the formatter knows it (no unit, no limits for the lookup).
struct RangeRow {
    uint16_t code;
    float min;
    float max;
    const char* unit;  // UTF-8
    // Digits after the decimal point. A negative value makes the formatters return 0 and leave the
    // text alone, though the limit lookup still succeeds, as for code 89 of the main table.
    int8_t prec;
    bool showUnit;
    // Defaults to true, so only the rows for 80 to 82 spell it out: they format with two decimals,
    // but the lookup reports them as unknown.
    bool hasLimits = true;
};

constexpr const char* mV = "mV";
constexpr const char* V = "V";
constexpr const char* mA = "mA";
constexpr const char* A = "A";
constexpr const char* uA = "uA";
constexpr const char* degC = "℃";
constexpr const char* ohm = "Ω";
constexpr bool U = true;   // text carries " unit"
constexpr bool N = false;  // number only
constexpr int8_t kNoFormat = -1;

// The main table, ordered by code.
constexpr RangeRow kMainRows[] = {
    {0, 0, 10, mA, 3, U},          {1, -15, 15, mV, 3, U},        {2, -50, 50, mV, 3, U},
    {3, -100, 100, mV, 2, U},      {4, -150, 150, mV, 2, U},      {5, -500, 500, mV, 2, U},
    {6, -1, 1, V, 3, U},           {7, -2.5f, 2.5f, V, 3, U},     {8, -5, 5, V, 3, U},
    {9, -10, 10, V, 3, U},         {10, -20, 20, mA, 3, U},       {11, 0, 20, mA, 3, U},
    {12, 4, 20, mA, 3, U},         {13, 0, 5, V, 3, U},           {14, 0, 10, V, 3, U},
    {15, 0, 2.5f, V, 3, U},        {16, 0, 1200, degC, 2, U},     {17, 0, 1300, degC, 2, U},
    {18, -200, 400, degC, 2, U},   {19, 0, 1000, degC, 2, U},     {20, 0, 1700, degC, 2, U},
    {21, 0, 1768, degC, 2, U},     {22, 0, 1800, degC, 2, U},     {23, 0, 1300, degC, 2, U},
    {24, 0, 2090, degC, 2, U},     {25, 0, 2310, degC, 2, U},     {26, 0, 2315, degC, 2, U},
    {27, 0, 2500, degC, 2, U},     {32, -200, 600, degC, 2, U},   {33, -100, 100, degC, 2, U},
    {34, 0, 100, degC, 2, U},      {35, 0, 200, degC, 2, U},      {36, 0, 600, degC, 2, U},
    {37, -200, 600, degC, 2, U},   {38, -100, 100, degC, 2, U},   {39, 0, 100, degC, 2, U},
    {40, 0, 200, degC, 2, U},      {41, 0, 600, degC, 2, U},      {48, -200, 600, degC, 2, U},
    {49, -200, 850, degC, 2, U},   {50, 0, 35, V, 3, U},          {64, -50, 150, degC, 2, U},
    {65, -50, 150, degC, 2, U},    {66, -200, 650, degC, 2, U},   {67, -200, 650, degC, 2, U},
    {68, -50, 150, degC, 2, U},    {74, 0, 20, mV, 3, U},         {75, 0, 15, mV, 3, U},
    {76, 0, 30, mV, 3, U},         {77, -400, 400, mV, 3, U},     {78, -10, 10, mA, 3, U},
    {79, -50, 50, mA, 2, N},       {80, 0, 250, "", 2, N, false}, {81, -250, 0, "", 2, N, false},
    {82, -250, 250, "", 2, N, false},
    {85, 0, 15, V, 3, N},          {89, 0, 5, A, kNoFormat, N},   {90, -5, 0, A, kNoFormat, N},
    {91, -5, 5, A, kNoFormat, N},  {92, 0, 60, V, 3, U},          {93, -60, 0, V, 3, U},
    {94, -60, 60, V, 3, U},        {95, -10, 0, V, 3, U},         {96, -50, 110, degC, 2, U},
    {97, 0, 50, mA, 2, N},         {98, 0, 300, V, 3, U},         {99, -300, 0, V, 3, U},
    {100, -300, 300, V, 3, U},     {101, 0, 50, V, 3, U},         {102, -50, 0, V, 3, U},
    {103, -50, 50, V, 3, U},       {104, 0, 50, mV, 3, N},        {105, 0, 100, mV, 3, N},
    {106, 0, 150, mV, 3, N},       {107, 0, 500, mV, 2, U},       {108, 0, 1000, mA, kNoFormat, N},
    {109, -1000, 0, mA, kNoFormat, N}, {110, -1000, 1000, mA, kNoFormat, N},
    {111, -10, 0, A, kNoFormat, N},
    {112, -40, 1300, degC, 2, U},  {113, 250, 1800, degC, 2, U},  {114, 0, 35, V, 2, U},
    {115, 0, 200, mA, 1, U},       {116, 0, 500, mA, 2, N},       {117, 0, 1500, mA, 0, U},
    {118, 0, 400, mV, 3, U},       {119, 0, 400, uA, 0, U},       {120, -1500, 0, mA, kNoFormat, N},
    {121, -1500, 1500, mA, kNoFormat, N},
    {122, -500, 0, mA, 2, N},      {123, -500, 500, mA, 2, N},    {124, -200, 0, mA, 1, U},
    {125, -200, 200, mA, 2, N},    {126, -35, 0, V, kNoFormat, N}, {127, -35, 35, V, kNoFormat, N},
    {128, 0, 22, mA, 3, U},        {129, -20, 20, mV, 3, U},      {130, 1, 5, V, 3, U},
    {131, -30, 30, V, 3, U},       {132, 0, 30, V, 3, U},         {133, -10, 10, A, 3, U},
    {134, 0, 10, A, 3, U},         {135, -50, 50, A, 3, U},       {136, 0, 50, A, 3, U},
    {137, 0, 1, V, 3, U},          {138, -500, 500, V, 3, U},     {139, -30, 30, mV, 3, U},
    {140, 0, 12, V, 3, U},         {141, 0, 20, V, 3, N},         {142, -20, 0, V, 3, U},
    {143, -20, 20, V, 3, U},       {144, 0, 100, degC, kNoFormat, N},
    {145, 0, 100, degC, kNoFormat, N},
    {146, -12, 12, V, 3, U},       {147, 0, 3, A, 3, U},          {148, -3, 0, A, 3, U},
    {149, -3, 3, A, 3, U},         {150, 0, 1000, ohm, 3, U},     {151, 0, 2000, ohm, 3, U},
    {152, 0, 5000, ohm, 3, U},     {153, 0, 10000, ohm, 3, U},    {154, 0, 50000, ohm, 3, U},
    {155, 0, 200, ohm, 3, U},      {156, 0, 250000, ohm, 3, U},   {157, 0, 500, ohm, 3, U},
};

// The short and fine formatters: the main rows of the codes they know, with their own differences.
struct CodeSpan {
    uint16_t first;
    uint16_t last;
};
// Inclusive code spans whose rows come from the main table. A main code outside them, such as 26
// or 50, is unknown to the short formatter even though the main one formats it.
constexpr CodeSpan kShortCodes[] = {{0, 25},   {32, 41},   {48, 48},   {64, 68},   {85, 85},  {95, 95},
                                    {112, 113}, {128, 130}, {136, 137}, {139, 141}};
// Whole rows that replace the main ones, not just changed fields. Code 136 is 0 to 50 A in the
// main table but 0 to 400 Ω here; 85 and 141 differ only in showing their unit.
constexpr RangeRow kShortOverrides[] = {
    {85, 0, 15, V, 3, U}, {136, 0, 400, ohm, 2, U}, {141, 0, 20, V, 3, U}};

constexpr CodeSpan kFineCodes[] = {{0, 25},   {32, 41},   {48, 48},   {64, 69},   {85, 85},
                                   {95, 96},  {112, 113}, {128, 130}, {136, 137}, {139, 141},
                                   {144, 145}, {150, 157}};
// Code 69 has no main row and exists only through this list; 144 and 145 have main rows without a
// format and get their two decimals here. Codes 6 to 8 gain a fourth decimal.
constexpr RangeRow kFineOverrides[] = {
    {6, -1, 1, V, 4, U},       {7, -2.5f, 2.5f, V, 4, U}, {8, -5, 5, V, 4, U},
    {69, 0, 2.5f, V, 3, U},    {85, 0, 15, V, 3, U},      {136, 0, 400, ohm, 2, U},
    {141, 0, 20, V, 3, U},     {144, 0, 100, degC, 2, U}, {145, 0, 100, degC, 2, U}};

// The alternative code assignment; prec < 0 marks the codes its formatter does not know.
constexpr RangeRow kAltRows[] = {
    {5, -2.5f, 2.5f, V, 3, U},  {7, 4, 20, mA, 3, U},        {8, -10, 10, V, 3, U},
    {9, -5, 5, V, 3, U},        {10, -1, 1, V, 3, U},         {11, -500, 500, mV, 3, U},
    {12, -150, 150, mV, 3, U},  {13, -20, 20, mA, 3, U},      {21, -15, 15, V, 3, U},
    {69, 0, 2.5f, V, 3, U},     {72, 0, 10, V, 3, U},         {73, 0, 5, V, 3, U},
    {74, 0, 1, V, 3, U},        {75, 0, 500, mV, 3, U},       {76, 0, 150, mV, 3, U},
    {77, 0, 20, mA, 3, U},      {80, 0, 250, mA, kNoFormat, N}, {81, -250, 0, mA, kNoFormat, N},
    {85, 0, 15, V, 3, U},
};

// These numbers are also main codes with other meanings: 98 is 0 to 3 A here and 0 to 300 V there.
// Merging the tables would change results.
constexpr RangeRow kCurrentRows[] = {
    {98, 0, 3, A, 3, U}, {100, -3, 3, A, 3, U}, {108, 0, 1, A, 3, U}, {110, -1, 1, A, 3, U}};

// Limits of the 12-bit formatter (codes 12, 15 and 130 depend on the flag, see below).
struct Limits12 {
    uint16_t code;
    float min;
    float max;
    int8_t prec;
};
// Kept apart from the main table because limits and decimals differ for some codes: 136 is 0 to
// 400 here, and 155 has two decimals instead of three. There is no unit column since the 12-bit
// text carries none.
constexpr Limits12 kRows12[] = {
    {0, 0, 10, 3},        {5, -2.5f, 2.5f, 3},  {10, -20, 20, 3},     {11, 0, 20, 3},
    {13, 0, 5, 3},        {14, 0, 10, 3},       {16, 0, 1200, 2},     {17, 0, 1300, 2},
    {18, -200, 400, 2},   {19, 0, 1000, 2},     {20, 0, 1700, 2},     {21, 0, 1768, 2},
    {22, 0, 1800, 2},     {23, 0, 1300, 2},     {24, 0, 2090, 2},     {25, 0, 2310, 2},
    {32, -200, 600, 2},   {33, -100, 100, 2},   {34, 0, 100, 2},      {35, 0, 200, 2},
    {36, 0, 600, 2},      {37, -200, 600, 2},   {38, -100, 100, 2},   {39, 0, 100, 2},
    {40, 0, 200, 2},      {41, 0, 600, 2},      {48, -200, 600, 2},   {64, -50, 150, 2},
    {65, -50, 150, 2},    {66, -200, 650, 2},   {67, -200, 650, 2},   {68, -50, 150, 2},
    {69, 0, 2.5f, 3},     {85, 0, 15, 3},       {95, -10, 0, 3},      {96, -50, 110, 2},
    {98, 0, 300, 3},      {99, -300, 0, 3},     {100, -300, 300, 3},  {112, -40, 1300, 2},
    {113, 250, 1800, 2},  {114, 0, 35, 2},      {128, 0, 22, 3},      {132, 0, 30, 3},
    {136, 0, 400, 2},     {140, 0, 12, 3},      {141, 0, 20, 3},      {155, 0, 200, 2},
    {157, 0, 500, 2},
};

// Limits of ValueToCode16.
struct Limits16 {
    uint16_t code;
    float min;
    float max;
};
constexpr Limits16 kRows16[] = {
    {0, 0, 10},        {1, -15, 15},      {2, -50, 50},       {3, -100, 100},    {4, -150, 150},
    {5, -500, 500},    {6, -1, 1},        {7, -2.5f, 2.5f},   {8, -5, 5},        {9, -10, 10},
    {10, -20, 20},     {11, 0, 20},       {12, 4, 20},        {13, 0, 5},        {14, 0, 10},
    {15, 0, 2.5f},     {16, 0, 1200},     {17, 0, 1300},      {18, -200, 400},   {19, 0, 1000},
    {20, 0, 1700},     {21, 0, 1768},     {22, 0, 1800},      {23, 0, 1300},     {24, 0, 2090},
    {25, 0, 2310},     {32, -200, 600},   {33, -100, 100},    {34, 0, 100},      {35, 0, 200},
    {36, 0, 600},      {37, -200, 600},   {38, -100, 100},    {39, 0, 100},      {40, 0, 200},
    {41, 0, 600},      {48, -200, 600},   {64, -50, 150},     {65, -50, 150},    {66, -200, 650},
    {67, -200, 650},   {69, 0, 2.5f},     {85, 0, 15},        {95, -10, 0},      {112, -40, 1300},
    {113, 250, 1800},  {128, 0, 22},      {129, -20, 20},     {130, 1, 5},       {136, 0, 400},
    {137, 0, 1},       {139, -30, 30},    {140, 0, 12},       {141, 0, 20},
};

// Device types whose 4~20 mA, 1~5 V and 0~2.5 V raw codes need the correction.
constexpr uint32_t kCorrectedTypes[] = {0x2575,     0x239D,     0x3449,     0x3977,     0x3342,
                                        0x3437,     0x3577,     0x38F5,     0x339D,     0x339DA,
                                        0x352EDD14, 0xB93A415E, 0xC79A6FE7, 0xC7BBF5E5};

constexpr uint32_t kRange4To20mA = 12;
constexpr uint32_t kRange1To5V = 130;
constexpr uint32_t kRange0To2V5 = 15;
// 819 is one fifth of 4095, as 4 mA is of 20 mA and 1 V is of 5 V.
constexpr double kCode4mA = 819;     // 12-bit code of 4 mA (and 1 V) on a 0~20 mA (0~5 V) scale
constexpr double kCodeHalf = 2048;   // 12-bit code of 2.5 V on a 0~5 V scale
// The highest code, not the number of codes, so that raw 4095 lands exactly on the range's
// maximum.
constexpr int kFullScale12 = 4095;
constexpr int kFullScale16 = 65535;

// Linear search returning the first match, so table order does not affect the result but a
// duplicated code would hide the later row. The pointer refers into the static table and stays
// valid; nullptr means the code is not listed.
template <typename Row>
const Row* findRow(std::span<const Row> rows, uint32_t code)
{
    for (const Row& r : rows)
        if (r.code == code)
            return &r;
    return nullptr;
}

bool inSpans(std::span<const CodeSpan> spans, uint32_t code)
{
    return std::any_of(spans.begin(), spans.end(),
                       [code](const CodeSpan& s) { return code >= s.first && code <= s.last; });
}

// Outputs are written only once the row is known to have limits, which keeps the promise that a
// failed lookup leaves the caller's variables untouched.
bool lookup(std::span<const RangeRow> rows, uint32_t code, float& min, float& max, QString& unit)
{
    const RangeRow* r = findRow(rows, code);
    if (!r || !r->hasLimits)
        return false;
    min = r->min;
    max = r->max;
    unit = QString::fromUtf8(r->unit);
    return true;
}

QString formatText(const RangeRow& r, float value)
{
    QString text = QString::number(double(value), 'f', r.prec);
    if (r.showUnit)
        text += QLatin1Char(' ') + QString::fromUtf8(r.unit);
    return text;
}

// Computes in double and narrows to float at the end, to keep rounding error small. Raw is not
// clipped here: a code above full scale gives a value beyond the maximum. Callers must rule out a
// zero full scale first.
float scale(float min, float max, double raw, double fullScale)
{
    return float(double(min) + (double(max) - double(min)) * raw / fullScale);
}

// Accepts nullptr, so callers can hand over a search result unchecked. For main code 9 (-10 to 10
// V), raw 49151 gives about 4.9999 and the text "5.000 V"; the returned value keeps the digits
// that the text rounds away.
float format16(const RangeRow* r, unsigned raw, QString& text)
{
    if (!r || r->prec < 0)
        return 0.0f;
    const float value = scale(r->min, r->max, raw, kFullScale16);
    text = formatText(*r, value);
    return value;
}

// Overrides are tried first and win even where the code also lies in a span. Otherwise the span
// decides whether the main row may be used; nullptr makes format16 treat the code as unknown.
const RangeRow* variantRow(std::span<const CodeSpan> codes, std::span<const RangeRow> overrides, uint32_t code)
{
    if (const RangeRow* r = findRow(overrides, code))
        return r;
    return inSpans(codes, code) ? findRow(std::span<const RangeRow>(kMainRows), code) : nullptr;
}

float formatWithFullScale(std::span<const RangeRow> rows, uint32_t code, unsigned raw, float fullScale,
                          QString& text)
{
    const RangeRow* r = findRow(rows, code);
    if (!r || r->prec < 0)
        return 0.0f;
    // A zero full scale would divide by zero, so it yields the minimum, still with its text.
    // Otherwise alternative code 7 (4 to 20 mA) with raw 2048 of 4096 gives 12 and "12.000 mA".
    const float value = fullScale == 0.0f ? r->min : scale(r->min, r->max, raw, fullScale);
    text = formatText(*r, value);
    return value;
}

// 4096 counts as 4095 and 65536 as 65535; 0 when the full scale is not one of those.
int normalisedFullScale(int fullScale)
{
    if (fullScale == 4095 || fullScale == 4096)
        return kFullScale12;
    if (fullScale == 65535 || fullScale == 65536)
        return kFullScale16;
    return 0;
}

// Truncation toward zero that stays defined for any double (NaN gives 0).
int64_t truncToInt64(double x)
{
    if (std::isnan(x))
        return 0;
    // Just below 2^63 (about 9.22e18), because casting a double outside the int64_t range is
    // undefined behaviour. Infinities are clamped to it as well.
    constexpr double kLimit = 9.0e18;
    return int64_t(std::trunc(std::clamp(x, -kLimit, kLimit)));
}

// --- once-per-full-scale notice ---------------------------------------------------------------

// Shown on the UI thread, queued: the converting thread (often an acquisition worker) goes on.
// The box is about the module whose page converted (its worker's scope), while that page lives.
void showNoticeBox(const QString& text)
{
    // Without an application object there is no event loop to show a box, so the text goes to the
    // warning log.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    // Read on the converting thread, before queuing, since the page concerned is known from that
    // thread's scope and not from the UI thread's.
    kiv::BoxOwner* owner = kiv::currentBoxOwner();
    // The raw owner pointer may dangle by the time the queued call runs, so it is used only while
    // this guard is non-null. An owner that is not a QObject cannot be tracked and the box then
    // opens without one.
    const QPointer<QObject> alive(dynamic_cast<QObject*>(owner));
    QMetaObject::invokeMethod(
        app,
        [text, owner, alive] {
            const kiv::BoxScope about(alive ? owner : nullptr);
            kiv::messageBox(nullptr, text, QStringLiteral("Kiv"), kiv::MB_OK);
        },
        Qt::QueuedConnection);
}

// Guards both g_noticed and g_notifier, as conversions may run on several threads.
std::mutex g_noticeMutex;
std::set<std::pair<int, int>> g_noticed;  // (function, full scale)
UnsupportedFullScaleNotifier g_notifier;

// The number forms the first half of the key in g_noticed, so the two directions are reported
// separately for the same full scale.
enum class Conversion { RawToValue = 0, ValueToRaw = 1 };

void noteUnsupportedFullScale(Conversion fn, int fullScale)
{
    UnsupportedFullScaleNotifier notify;
    {
        std::lock_guard lock(g_noticeMutex);
        // insert reports false for a pair already present, which silences repeats from a
        // conversion that runs on each sample. The pair stays recorded when the notifier is
        // replaced, so a new notifier does not hear of it again.
        if (!g_noticed.insert({int(fn), fullScale}).second)
            return;
        // Copied so that it can be called after the lock is released. The mutex is not recursive:
        // a notifier that set another notifier, or hit a new unsupported full scale, would
        // otherwise deadlock.
        notify = g_notifier;
    }
    const QString text = QStringLiteral("暂无该码值范围的支持");
    if (notify)
        notify(text);
    else
        showNoticeBox(text);
}

}  // namespace

bool GetRangeLimits(uint32_t code, float& min, float& max, QString& unit)
{
    return lookup(kMainRows, code, min, max, unit);
}

bool GetRangeLimitsAlt(uint32_t code, float& min, float& max, QString& unit)
{
    return lookup(kAltRows, code, min, max, unit);
}

bool GetCurrentRangeLimits(uint32_t code, float& min, float& max, QString& unit)
{
    return lookup(kCurrentRows, code, min, max, unit);
}

float FormatRangeValue(uint32_t code, unsigned raw, QString& text)
{
    return format16(findRow(std::span<const RangeRow>(kMainRows), code), raw, text);
}

float FormatRangeValueShort(uint32_t code, unsigned raw, QString& text)
{
    return format16(variantRow(kShortCodes, kShortOverrides, code), raw, text);
}

float FormatRangeValueFine(uint32_t code, unsigned raw, QString& text)
{
    return format16(variantRow(kFineCodes, kFineOverrides, code), raw, text);
}

float ScaleCode12(uint16_t raw, float min, float max)
{
    return scale(min, max, raw, kFullScale12);
}

// The three flag-dependent codes are handled before the table, which has no rows for them. With
// code 12, raw 819 gives 4.000 when flag is 0 (0 to 20 scale) and 7.200 when it is set (4 to 20
// scale). An unknown code returns 0 and leaves the text unchanged.
float FormatRangeValue12(uint16_t raw, uint32_t code, int flag, QString& text)
{
    Limits12 limits{};
    if (code == kRange4To20mA)
        limits = {uint16_t(code), flag ? 4.0f : 0.0f, 20, 3};
    else if (code == kRange0To2V5)
        limits = {uint16_t(code), 0, flag ? 2.5f : 5.0f, 3};
    else if (code == kRange1To5V)
        limits = {uint16_t(code), flag ? 1.0f : 0.0f, 5, 3};
    else if (const Limits12* r = findRow(std::span<const Limits12>(kRows12), code))
        limits = *r;
    else
        return 0.0f;
    const float value = ScaleCode12(raw, limits.min, limits.max);
    text = QString::number(double(value), 'f', limits.prec);
    return value;
}

float FormatAltRangeValue(uint32_t code, unsigned raw, float fullScale, QString& text)
{
    return formatWithFullScale(kAltRows, code, raw, fullScale, text);
}

float FormatCurrentRangeValue(uint32_t code, unsigned raw, float fullScale, QString& text)
{
    return formatWithFullScale(kCurrentRows, code, raw, fullScale, text);
}

bool IsRawCorrectedDeviceType(uint32_t deviceType)
{
    return std::find(std::begin(kCorrectedTypes), std::end(kCorrectedTypes), deviceType) !=
           std::end(kCorrectedTypes);
}

float RawToValue(uint32_t deviceType, uint32_t code, unsigned raw, int fullScale, float max, float min,
                 int correctionOff)
{
    if (fullScale == 0)
        return min;
    const int fs = normalisedFullScale(fullScale);
    if (fs == 0) {
        noteUnsupportedFullScale(Conversion::RawToValue, fullScale);
        // An unsupported full scale gets plain scaling, with neither device correction nor
        // clipping, so a raw code above it passes the maximum.
        return scale(min, max, raw, fullScale);
    }
    double r = raw;
    if (correctionOff == 0 && IsRawCorrectedDeviceType(deviceType)) {
        // Stretches codes 819 to 4095 over 0 to 4095, since 3276 * 1.25 = 4095. Codes below 819
        // are lifted to it first and so give the range's minimum instead of a negative offset. A
        // raw code of 2457 becomes 2047, about 12 mA on a 4 to 20 range.
        if (code == kRange4To20mA || code == kRange1To5V)
            r = std::trunc((std::max(r, kCode4mA) - kCode4mA) * 1.25);
        else if (code == kRange0To2V5)
            r = std::min(r, kCodeHalf) * 2;
    }
    // Needed after the doubling too: 2048 * 2 is 4096, one past the 12-bit full scale. It also
    // maps raw 4096 to the maximum for modules that state 4096 as full scale.
    r = std::min(r, double(fs));
    return scale(min, max, r, fs);
}

unsigned ValueToRaw(uint32_t deviceType, uint32_t code, float value, int fullScale, float max, float min,
                    int correctionOff)
{
    // Both cases would leave no meaningful result, and equal limits would divide by zero below.
    if (fullScale == 0 || max == min)
        return 0;
    const int fs = normalisedFullScale(fullScale);
    const int scaleUsed = fs ? fs : fullScale;
    // Adding 0.5 before truncation rounds non-negative results to the nearest code. Values outside
    // the limits are still unclipped here, and NaN becomes 0.
    int64_t raw = truncToInt64((double(value) - min) / (double(max) - min) * scaleUsed + 0.5);
    if (fs == 0) {
        noteUnsupportedFullScale(Conversion::ValueToRaw, fullScale);
        return unsigned(std::clamp<int64_t>(raw, 0, std::numeric_limits<unsigned>::max()));
    }
    if (correctionOff == 0 && IsRawCorrectedDeviceType(deviceType)) {
        // Inverse of the stretch in RawToValue: 0 becomes 819 and 4095 stays 4095, as 3276 + 819.
        if (code == kRange4To20mA || code == kRange1To5V)
            raw = truncToInt64(double(raw) / 1.25 + kCode4mA);
        else if (code == kRange0To2V5)
            raw = truncToInt64(double(raw) * 0.5);
    }
    // Clipped after the correction, not before, so values under the range survive it: 2 mA on a 4
    // to 20 range at 4095 gives -511, then 410, which is 2 mA on the 0 to 20 scale. Clipping first
    // would turn it into 819.
    return unsigned(std::clamp<int64_t>(raw, 0, fs));
}

int32_t ValueToCode16(uint32_t code, float value)
{
    const Limits16* r = findRow(std::span<const Limits16>(kRows16), code);
    if (!r)
        return 0;
    // Truncates where ValueToRaw rounds: 5 V on code 9 gives 49151.25 and so 49151. A value
    // outside the limits goes past the 16-bit scale, 12 V giving 72088, and one below the minimum
    // can give a negative code.
    const double c = (double(value) - r->min) * kFullScale16 / (double(r->max) - r->min);
    // Saturates to the int32_t range, so an extreme value cannot wrap around in the narrowing
    // cast.
    return int32_t(std::clamp<int64_t>(truncToInt64(c), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// A conversion that copied the old notifier just before the swap may still call it after this
// returns, so whatever the old one captured must outlive such calls.
UnsupportedFullScaleNotifier SetUnsupportedFullScaleNotifier(UnsupportedFullScaleNotifier notifier)
{
    std::lock_guard lock(g_noticeMutex);
    return std::exchange(g_notifier, std::move(notifier));
}
