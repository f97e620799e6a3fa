/*
 * Pins the path from the numbers a module reports to the text of its tree node, and from that text
 * to a type code. ModuleNodeText builds the text, ModelPart cuts the model out of it, and
 * DeviceTypeCodeOfNode derives the code from the text alone. The text is therefore more than a
 * label: a change of prefix, hyphen or padding in it can change the code a module gets. The calls
 * are plain functions run over tables of cases, so the tests need no fixture and no order.
 */
#include "core/DeviceTypeCodes.h"

#include <gtest/gtest.h>

namespace {

// One module as it reports itself, with the node text expected for it. The suffix packs two ASCII
// characters, first one in the high byte: 0x4E20 is 'N' and a blank, 0x3330 is "30".
struct NodeTextCase {
  int address;
  uint32_t type, suffix, series;
  const char* text;
};

// The address is padded to three digits and the type is printed in hex. How the suffix joins on
// depends on the model: "30" on 3449 gets a hyphen but "S2" does not, and "G4" on 3769 becomes
// "G-4" while "A1" on 3874 stays as it is.
TEST(ModuleNodeText, FormatsEveryVariant) {
  const NodeTextCase cases[] = {
      {1, 0x3721, 0x4E20, 0x7365, "地址：001 (QMRE-3721N)"},
      {1, 0x3449, 0x3330, 0, "地址：001 (QMR-3449-30)"},
      {1, 0x3449, 0x3132, 0, "地址：001 (QMR-3449-12)"},
      {1, 0x3449, 0x5332, 0, "地址：001 (QMR-3449S2)"},  // not one of the digit suffixes
      {1, 0x3425, 0x2020, 0, "地址：001 (QMR-3425)"},
      {1, 0x6352, 0x4E20, 0, "地址：001 (S6352N)"},
      {1, 0x6352, 0x4E41, 0x7365, "地址：001 (QMRE-6352N)"},  // the series tag wins
      {12, 0x3425, 0x2041, 0, "地址：012 (QMR-3425)"},      // blank first letter hides the second
      {255, 0x3908, 0x4320, 0, "地址：255 (QMR-3908C)"},
      {7, 0x3769, 0x4734, 0, "地址：007 (QMR-3769G-4)"},
      {7, 0x3874, 0x4131, 0, "地址：007 (QMR-3874A1)"},
      {7, 0x3342, 0x2B20, 0, "地址：007 (QMR-3342+)"},
      {3, 0xC844A5BE, 0x4E54, 0, "地址：003 (QMR-A5BENT)"},  // only the low 16 bits are digits
      {3, 0x3425, 0x0000, 0, "地址：003 (QMR-3425)"},          // zero suffix reads as blank
      {3, 0x3425, 0x4400, 0, "地址：003 (QMR-3425D)"},
  };
  // The texts hold Chinese characters as UTF-8 literals, so they go through fromUtf8 before the
  // comparison; the hex type and suffix in the failure message tell which row broke.
  for (const auto& c : cases) {
    EXPECT_EQ(ModuleNodeText(c.address, c.type, c.suffix, c.series), QString::fromUtf8(c.text))
        << std::hex << c.type << " " << c.suffix;
  }
}

// The part runs from behind the prefix ("QMR-", "QMRE-" or "S") to the closing bracket. The last
// case has a second hyphen, so splitting at the last hyphen would give "4" instead of "3769G-4".
TEST(ModelPart, FollowsThePrefix) {
  EXPECT_EQ(ModelPart(QStringLiteral("地址：001 (QMR-3449-30)")), QStringLiteral("3449-30"));
  EXPECT_EQ(ModelPart(QStringLiteral("地址：001 (QMRE-3721N)")), QStringLiteral("3721N"));
  EXPECT_EQ(ModelPart(QStringLiteral("地址：001 (S6352N)")), QStringLiteral("6352N"));
  EXPECT_EQ(ModelPart(QStringLiteral("地址：001 (QMR-3769G-4)")), QStringLiteral("3769G-4"));
}

// A model part as it appears in the node text, and the code that must come out of it.
struct CodeCase {
  const char* model;  // model part behind "QMR-"
  DeviceTypeCode code;
};

// Node text with the plain prefix around a model part.
QString Plain(const char* model) { return QStringLiteral("地址：001 (QMR-%1)").arg(QLatin1String(model)); }

// Suffixes are matched as a whole, and the fallback belongs to the model. "3210HT" has its own
// code, while the unknown "3210HX" gives 0x3210 and not the 0x4210 of "3210H". "3908X" gives
// 0x2908 like the bare "3908", yet "3908HX" gives 0x3908. "3387Z" keeps the code of "3387". A new
// row must not disturb these fallbacks.
TEST(DeviceTypeCode, SuffixTable) {
  const CodeCase cases[] = {
      // no row: suffix does not count
      {"3425", 0x3425}, {"3425D", 0x3425}, {"3927A", 0x3927}, {"3116", 0x3116},
      // one entry per item kind
      {"3104N", 0x2104}, {"3104M", 0xC79A6FE7}, {"3104", 0x3104},
      {"3107C", 0x22CF4BD4}, {"3107N", 0xC84529CE},
      {"3170DA", 0x3170DA}, {"3170D", 0x3170}, {"3176N", 0x2176}, {"3204S2", 0x320402}, {"3204S", 0x3204},
      {"3210N", 0x2210}, {"3210A", 0x3210A}, {"3210H", 0x4210}, {"3210HT", 0x7B204CA8}, {"3210HR", 0x7B204CA6},
      {"3210HX", 0x3210}, {"3210LC", 0x1210}, {"3210TS", 0x0210}, {"3210CT", 0x3210C}, {"3210XY", 0x3210},
      {"323BF", 0x323BF}, {"323B", 0x323B},
      {"3275N", 0xC844A5BE}, {"3275NT", 0x7B20D5CC}, {"3275", 0x3275}, {"3275NX", 0x3275},
      {"3342+", 0xC7BCBCBD}, {"3342", 0x3342}, {"3353V", 0x2353},
      {"3362N", 0x2362}, {"3362M", 0xC79A71F3}, {"3362L", 0xC79A71F2}, {"3362P", 0xC79A71F6},
      {"3362H", 0xC79A71EE}, {"3362AV", 0x2408394B}, {"3362AC", 0x24083938}, {"3362AVX", 0x3362},
      {"3374C", 0x3374C}, {"3374D", 0x3374D}, {"3386N", 0x2386}, {"3386A", 0x3386A},
      {"3387", 0xC7BBF45E}, {"3387Z", 0xC7BBF45E}, {"3394", 0xB937E680},
      {"339D-K", 0x239D}, {"339D-A", 0x339DA}, {"339D", 0x339D}, {"3407", 0xB939331D},
      {"3449B", 0xC7BBF5E5}, {"3449S2", 0x352EDD14}, {"3449-30", 0x36E8CD79}, {"3449-12", 0x3449},
      {"344E", 0xB93A415E}, {"3452N", 0xC844A233},
      {"3457", 0xB937E4F6}, {"3457R", 0x22244C65}, {"3457X", 0x3457},
      {"3469A", 0x3469A}, {"3469B", 0x3469B}, {"3481H", 0x2481}, {"3481", 0x3481}, {"3485N", 0x2485},
      {"3518", 0xB93A41D1}, {"3549B", 0xC8CF27C0}, {"3549A", 0xC8CF279F}, {"3549C", 0xC8CF27C1},
      {"35642", 0xC8CEE610}, {"3564", 0x3564}, {"3574A", 0x3574A}, {"3574B", 0x3574B}, {"3574", 0x3574},
      {"3622F", 0xC7BC34DA}, {"3622D", 0x8000EC08}, {"3622", 0x3622}, {"3627", 0xF2950E60},
      {"3635KS", 0x248FF2FC}, {"3635", 0xB937E788},
      {"3639PA", 0x2639A}, {"3639PL", 0x24070221}, {"3639PX", 0x2639}, {"3639", 0x3639},
      {"3647N", 0x2647}, {"3647C", 0xC799A84B}, {"3647MA", 0x23A123C0}, {"3647MB", 0x78509273},
      {"3647MC", 0x78509295}, {"3647M", 0x3647}, {"3650N", 0xC8452CE0},
      {"3672AC", 0x2406A702}, {"3672DC", 0x2406B8EB}, {"3672", 0x3672},
      {"3679A", 0xC8CEE59C}, {"3679B", 0xC8CEE5BD}, {"3681A", 0x3681A}, {"3681B", 0x3681B}, {"3681", 0x3681},
      {"3721N", 0x2721}, {"3721", 0x3721}, {"3730", 0xB9382883}, {"3738", 0xB9382882},
      {"3769-1", 0x37691}, {"3769V4", 0x37694}, {"3769C4", 0x3769C4}, {"3769KS", 0x3595C20E},
      {"3769G-4", 0x6BA11D68}, {"3769", 0x3769},
      {"3783", 0xF29618FB}, {"3783A", 0x22CEC8B2}, {"3783T", 0xC844A6D4}, {"3783X", 0x3783},
      {"3790", 0xB9382889}, {"37BB", 0xB93A3EF4}, {"3806C", 0xC799612A},
      {"3808D", 0x3808D}, {"3808E", 0x3808E}, {"3808", 0x3808},
      {"3828N", 0x2828}, {"3828A", 0x3828A}, {"3828C", 0x3828C},
      {"3850N", 0x2850}, {"3850M", 0xC79A2DE4}, {"3850H", 0xC79A2DDF}, {"3850", 0xB937E4FD},
      {"3874-1", 0x38741}, {"3874-2", 0x38742}, {"3874-3", 0x38743}, {"3874-4", 0x38744},
      {"3874A1", 0x3874A1}, {"3874A3", 0x3874A3}, {"3874A5", 0x3874A5}, {"3874A6", 0x8A43CBD9},
      {"3874V1", 0x28741}, {"3874V2", 0x8A43E6F4}, {"3874V3", 0x35947842}, {"3874V4", 0x35947843},
      {"3874", 0xB9382885},
      {"3876AA", 0x237EBFA1}, {"3876BA", 0x237ED084}, {"3876CA", 0x237ED107}, {"3876CG", 0x237ED12D},
      {"3876", 0x3876}, {"3877", 0xC7BBF3DB},
      {"3885N", 0xC844A64B}, {"3885NT", 0x7B2118D5}, {"3885NX", 0x3885},
      {"3908C1", 0x359600BD}, {"3908C", 0x3908}, {"3908HA", 0x2908}, {"3908HB", 0x1908}, {"3908HE", 0x4908},
      {"3908HD", 0x3596037F}, {"3908HF", 0x35960381}, {"3908HX", 0x3908}, {"3908", 0x2908}, {"3908X", 0x2908},
      {"3909N", 0xC79A2E68}, {"3909NS", 0x23E5BFAB}, {"3909M", 0xC79A2E67}, {"3909NX", 0x3909},
      {"3914", 0xB937E4FF}, {"3927N", 0x2927}, {"3927C", 0xC844A2AB}, {"3958N", 0xC79962BE},
      {"3976", 0xF2950E58}, {"3981", 0xB9382907},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceTypeCodeOfNode(Plain(c.model)), c.code) << c.model;
  }
}

// Here the text comes from ModuleNodeText, so both functions are checked against each other and a
// format change in just one of them shows up.
TEST(DeviceTypeCode, SeriesAndSensorBusPrefixes) {
  // Extended series: every base-3721 part gets its own code; others fall back to the plain model.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(1, 0x3721, 0x4E20, 0x7365)), 0xF9FC9424u);
  // A blank suffix gives the same code as 'N' above: with the series tag set, the suffix of a 3721
  // does not count.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(1, 0x3721, 0x2020, 0x7365)), 0xF9FC9424u);
  // This module is a 3425 with suffix 'D' in the extended series; neither the tag nor the letter
  // changes its code.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(1, 0x3425, 0x4420, 0x7365)), 0x3425u);
  // The same type and suffix as the first case, but without the series tag, so the ordinary row
  // for "3721N" applies.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(1, 0x3721, 0x4E20, 0)), 0x2721u);
  // Sensor bus.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(1, 0x6352, 0x4E20, 0)), 0x5F2B5318u);
  // 0x41 is 'A', a suffix without a code of its own here, so the plain 0x6352 remains.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(1, 0x6352, 0x4120, 0)), 0x6352u);
  // Variants built by the node text itself.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(9, 0x3449, 0x3330, 0)), 0x36E8CD79u);
  // The suffix "G4" reaches the lookup as "3769G-4"; the hyphen added by the text must be the one
  // the lookup expects.
  EXPECT_EQ(DeviceTypeCodeOfNode(ModuleNodeText(9, 0x3769, 0x4734, 0)), 0x6BA11D68u);
}

}  // namespace
