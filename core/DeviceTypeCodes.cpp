/*
 * Builds the text of a module's tree node and turns such a text back into a device type code.
 * ModuleNodeText writes address, type digits and suffix letters; DeviceTypeCodeOfNode takes the
 * model out again with ModelPart, reads its leading hex digits as the base and looks that up in a
 * table of suffix rules. The text is the only link between the two directions, so a change to its
 * format must be matched in ModelPart and in the table's strings.
 */
#include "core/DeviceTypeCodes.h"

#include <cstdio>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// A zero suffix byte reads as "no letter": as a character it would cut the node text short.
char SuffixChar(uint32_t byte) {
  byte &= 0xFF;
  return byte == 0 ? ' ' : char(byte);
}

// How an item is matched against a node. Comparisons are case-sensitive, and the prefix, exact and
// length tests see only what ModelPart returns.
enum class Test {
  Prefix,        // model part begins with the text
  Exact,         // model part is the text
  Length4,       // model part has four characters
  Length5,       // model part has five characters
  NodeContains,  // whole node text contains the text
  Always,        // unconditional (also "otherwise", as the last item of a row)
};

// The text is null for the length tests and for Always, which do not read it.
struct Item {
  Test test;
  const char* text;
  DeviceTypeCode code;
};

// The rules for one base, the number made of the model's leading hex digits. Only the first row
// with a given base is used.
struct Row {
  uint32_t base;
  std::vector<Item> items;
};

Item P(const char* t, DeviceTypeCode c) { return {Test::Prefix, t, c}; }
Item X(const char* t, DeviceTypeCode c) { return {Test::Exact, t, c}; }
Item Else(DeviceTypeCode c) { return {Test::Always, nullptr, c}; }

// Models whose page depends on the suffix letters; first applying item wins.
const std::vector<Row>& Rows() {
  // Built on the first call. Within a row a longer prefix must stand before a shorter one that
  // also fits: "3639PA" and "3639PL" would both be taken by "3639P". In the 3210 row the exact
  // "3210H" gives 0x4210, "3210HT" and "3210HR" have codes of their own, and another suffix such
  // as "3210HX" falls to the prefix "3210H" and gets 0x3210. Each row ends in Else, so a listed
  // base gets its code from its row.
  static const std::vector<Row> rows = {
      {0x3104, {P("3104N", 0x2104), P("3104M", 0xC79A6FE7), Else(0x3104)}},
      {0x3107, {P("3107C", 0x22CF4BD4), P("3107N", 0xC84529CE), Else(0x3107)}},
      {0x3170, {P("3170DA", 0x3170DA), Else(0x3170)}},
      {0x3176, {P("3176N", 0x2176), Else(0x3176)}},
      {0x3204, {P("3204S2", 0x320402), Else(0x3204)}},
      {0x3210, {P("3210N", 0x2210), P("3210A", 0x3210A), X("3210H", 0x4210), P("3210HT", 0x7B204CA8),
                P("3210HR", 0x7B204CA6), P("3210H", 0x3210), P("3210LC", 0x1210), P("3210TS", 0x0210),
                P("3210CT", 0x3210C), Else(0x3210)}},
      {0x323B, {P("323BF", 0x323BF), Else(0x323B)}},
      {0x3275, {{Test::Length5, nullptr, 0xC844A5BE}, P("3275NT", 0x7B20D5CC), Else(0x3275)}},
      {0x3342, {P("3342+", 0xC7BCBCBD), Else(0x3342)}},
      {0x3353, {P("3353V", 0x2353), Else(0x3353)}},
      {0x3362, {P("3362N", 0x2362), P("3362M", 0xC79A71F3), P("3362L", 0xC79A71F2), P("3362P", 0xC79A71F6),
                P("3362H", 0xC79A71EE), X("3362AV", 0x2408394B), X("3362AC", 0x24083938), Else(0x3362)}},
      {0x3374, {P("3374C", 0x3374C), P("3374D", 0x3374D), Else(0x3374)}},
      {0x3386, {P("3386N", 0x2386), P("3386A", 0x3386A), Else(0x3386)}},
      {0x3387, {Else(0xC7BBF45E)}},
      {0x3394, {Else(0xB937E680)}},
      {0x339D, {P("339D-K", 0x239D), P("339D-A", 0x339DA), Else(0x339D)}},
      {0x3407, {Else(0xB939331D)}},
      {0x3449, {P("3449B", 0xC7BBF5E5), P("3449S2", 0x352EDD14), P("3449-30", 0x36E8CD79), Else(0x3449)}},
      {0x344E, {Else(0xB93A415E)}},
      {0x3452, {P("3452N", 0xC844A233), Else(0x3452)}},
      {0x3457, {{Test::Length4, nullptr, 0xB937E4F6}, P("3457R", 0x22244C65), Else(0x3457)}},
      {0x3469, {P("3469A", 0x3469A), P("3469B", 0x3469B), Else(0x3469)}},
      {0x3481, {P("3481H", 0x2481), Else(0x3481)}},
      {0x3485, {P("3485N", 0x2485), Else(0x3485)}},
      {0x3518, {Else(0xB93A41D1)}},
      {0x3549, {P("3549B", 0xC8CF27C0), P("3549A", 0xC8CF279F), P("3549C", 0xC8CF27C1), Else(0x3549)}},
      {0x3564, {P("35642", 0xC8CEE610), Else(0x3564)}},
      {0x3574, {P("3574A", 0x3574A), P("3574B", 0x3574B), Else(0x3574)}},
      {0x3622, {P("3622F", 0xC7BC34DA), P("3622D", 0x8000EC08), Else(0x3622)}},
      {0x3627, {Else(0xF2950E60)}},
      {0x3635, {P("3635KS", 0x248FF2FC), Else(0xB937E788)}},
      {0x3639, {P("3639PA", 0x2639A), P("3639PL", 0x24070221), P("3639P", 0x2639), Else(0x3639)}},
      {0x3647, {P("3647N", 0x2647), P("3647C", 0xC799A84B), P("3647MA", 0x23A123C0), P("3647MB", 0x78509273),
                P("3647MC", 0x78509295), Else(0x3647)}},
      {0x3650, {P("3650N", 0xC8452CE0), Else(0x3650)}},
      {0x3672, {P("3672AC", 0x2406A702), P("3672DC", 0x2406B8EB), Else(0x3672)}},
      {0x3679, {P("3679A", 0xC8CEE59C), P("3679B", 0xC8CEE5BD), Else(0x3679)}},
      {0x3681, {P("3681A", 0x3681A), P("3681B", 0x3681B), Else(0x3681)}},
      {0x3721, {{Test::NodeContains, "E-", 0xF9FC9424}, P("3721N", 0x2721), Else(0x3721)}},
      {0x3730, {Else(0xB9382883)}},
      {0x3738, {Else(0xB9382882)}},
      {0x3769, {P("3769-1", 0x37691), P("3769V4", 0x37694), P("3769C4", 0x3769C4), P("3769KS", 0x3595C20E),
                P("3769G-4", 0x6BA11D68), Else(0x3769)}},
      {0x3783, {{Test::Length4, nullptr, 0xF29618FB}, P("3783A", 0x22CEC8B2), P("3783T", 0xC844A6D4),
                Else(0x3783)}},
      {0x3790, {Else(0xB9382889)}},
      {0x37BB, {Else(0xB93A3EF4)}},
      {0x3806, {P("3806C", 0xC799612A), Else(0x3806)}},
      {0x3808, {P("3808D", 0x3808D), P("3808E", 0x3808E), Else(0x3808)}},
      {0x3828, {P("3828N", 0x2828), P("3828A", 0x3828A), P("3828C", 0x3828C), Else(0x3828)}},
      {0x3850, {P("3850N", 0x2850), P("3850M", 0xC79A2DE4), P("3850H", 0xC79A2DDF), Else(0xB937E4FD)}},
      {0x3874, {P("3874-1", 0x38741), P("3874-2", 0x38742), P("3874-3", 0x38743), P("3874-4", 0x38744),
                P("3874A1", 0x3874A1), P("3874A2", 0x3874A2), P("3874A3", 0x3874A3), P("3874A4", 0x3874A4),
                P("3874A5", 0x3874A5), P("3874A6", 0x8A43CBD9), P("3874V1", 0x28741), P("3874V2", 0x8A43E6F4),
                P("3874V3", 0x35947842), P("3874V4", 0x35947843), Else(0xB9382885)}},
      {0x3876, {P("3876AA", 0x237EBFA1), P("3876BA", 0x237ED084), P("3876CA", 0x237ED107),
                P("3876CG", 0x237ED12D), Else(0x3876)}},
      {0x3877, {Else(0xC7BBF3DB)}},
      {0x3885, {X("3885N", 0xC844A64B), P("3885NT", 0x7B2118D5), Else(0x3885)}},
      {0x3908, {P("3908C1", 0x359600BD), P("3908C", 0x3908), P("3908HA", 0x2908), P("3908HB", 0x1908),
                P("3908HE", 0x4908), P("3908HD", 0x3596037F), P("3908HF", 0x35960381), P("3908H", 0x3908),
                Else(0x2908)}},
      {0x3909, {X("3909N", 0xC79A2E68), P("3909NS", 0x23E5BFAB), P("3909M", 0xC79A2E67), Else(0x3909)}},
      {0x3914, {Else(0xB937E4FF)}},
      {0x3927, {P("3927N", 0x2927), P("3927C", 0xC844A2AB), Else(0x3927)}},
      {0x3958, {P("3958N", 0xC79962BE), Else(0x3958)}},
      {0x3976, {Else(0xF2950E58)}},
      {0x3981, {Else(0xB9382907)}},
      {0x6352, {P("6352N", 0x5F2B5318), Else(0x6352)}},
  };
  return rows;
}

bool Applies(const Item& item, const QString& model, const QString& nodeText) {
  switch (item.test) {
    case Test::Prefix: return model.startsWith(QLatin1String(item.text));
    case Test::Exact: return model == QLatin1String(item.text);
    case Test::Length4: return model.size() == 4;
    // "3275N" has five characters and takes the first item of its row, while "3275NT" has six and
    // goes on to its prefix item.
    case Test::Length5: return model.size() == 5;
    // ModelPart drops the prefix, so a "QMRE-" node can be told from a "QMR-" node only by the
    // whole text.
    case Test::NodeContains: return nodeText.contains(QLatin1String(item.text));
    case Test::Always: return true;
  }
  return false;
}

template <typename... Args>
QString Format(const char* format, Args... args) {
  // The longest result of the formats used here has 11 characters, as in "QMR-3449-30"; snprintf
  // would cut anything beyond 31.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return QString::fromLatin1(buffer);
}

// The -1 for any other character is what ends the digit loop in DeviceTypeCodeOfNode.
int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  return -1;
}

}  // namespace

// Chooses the model format by the first condition that holds, so the special series and types come
// before the general suffix rules. Type 0x3104 with suffix 0x4E00 at address 5 has the letter N
// and no second one, which gives "QMR-3104N" after the address 005.
QString ModuleNodeText(int address, uint32_t deviceType, uint32_t modelSuffix, uint32_t seriesTag) {
  const unsigned h = (deviceType >> 8) & 0xFF;
  const unsigned l = deviceType & 0xFF;
  // The first letter is in the high byte of the suffix and the second in the low one: 0x4E54 is N,
  // then T.
  const char s1 = SuffixChar(modelSuffix >> 8);
  const char s2 = SuffixChar(modelSuffix);
  QString model;
  // Tested first, so the series tag outranks the device type; the second letter is not shown.
  if (seriesTag == kExtendedSeriesTag) {
    model = Format("QMRE-%02X%02X%c", h, l, s1);
  } else if (deviceType == 0x3449 &&
             (modelSuffix == 0x3132 || modelSuffix == 0x3135 || modelSuffix == 0x3230 || modelSuffix == 0x3330)) {
    // These four suffixes are pairs of digits, and the dash keeps them apart from the type's own:
    // 0x3330 gives "QMR-3449-30", which the table looks for as "3449-30". Other suffixes of this
    // type get no dash, as in "QMR-3449S2".
    model = Format("QMR-%02X%02X-%c%c", h, l, s1, s2);
  } else if (deviceType == kSensorBusDeviceType) {
    model = Format("S%02X%02X%c", h, l, s1);
  } else if (s1 == ' ') {
    // Without a first letter the second is ignored.
    model = Format("QMR-%02X%02X", h, l);
  } else if (s2 == ' ') {
    model = Format("QMR-%02X%02X%c", h, l, s1);
  } else if (s1 == 'G') {
    // Suffix 0x4734 on type 0x3769 gives "QMR-3769G-4", the form the table expects. A G without a
    // second letter was handled above and has no dash.
    model = Format("QMR-%02X%02XG-%c", h, l, s2);
  } else {
    model = Format("QMR-%02X%02X%c%c", h, l, s1, s2);
  }
  // The model is appended rather than passed through arg, so a percent sign among its letters is
  // not taken for a place marker.
  return QStringLiteral("地址：%1 (").arg(address, 3, 10, QLatin1Char('0')) + model +
         QLatin1Char(')');
}

// Returns what stands between the model prefix and the closing bracket, "3104N" for a node showing
// "QMR-3104N", or an empty string when no prefix is found.
QString ModelPart(const QString& nodeText) {
  qsizetype begin = -1;
  const qsizetype plain = nodeText.indexOf(QLatin1String("QMR-"));
  if (plain > 0) {
    begin = plain + 4;
  } else if (const qsizetype ext = nodeText.indexOf(QLatin1String("QMRE-")); ext >= 0) {
    begin = ext + 5;
  } else if (const qsizetype s = nodeText.indexOf(QLatin1Char('S')); s >= 0) {
    // Tried last, because S can also be a suffix letter: in "QMR-3204S2" it would leave just "2".
    begin = s + 1;
  } else {
    return QString();
  }
  qsizetype end = nodeText.indexOf(QLatin1Char(')'), begin);
  // Without a closing bracket the model runs to the end of the text.
  if (end < 0) end = nodeText.size();
  return nodeText.mid(begin, end - begin);
}

// For a node with "QMR-3104N" the model is "3104N" and the base 0x3104, whose first item matches
// and gives 0x2104.
DeviceTypeCode DeviceTypeCodeOfNode(const QString& nodeText) {
  const QString model = ModelPart(nodeText);
  uint32_t base = 0;
  // Stops after four digits, so a suffix letter such as the A of "3469A" is not read as a fifth
  // hex digit. An empty model leaves the base at 0.
  for (qsizetype i = 0; i < std::min<qsizetype>(4, model.size()); ++i) {
    const int d = HexDigit(model[i]);
    if (d < 0) break;
    base = base * 16 + uint32_t(d);
  }
  const auto& rows = Rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [base](const Row& r) { return r.base == base; });
  // A base without a row is its own code: "3105N" gives 0x3105 whatever its suffix.
  if (row == rows.end()) return base;
  for (const Item& item : row->items) {
    if (Applies(item, model, nodeText)) return item.code;
  }
  return base;
}
