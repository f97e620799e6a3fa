// The module rows are the one home of a model's code, page class, model text and identity: every
// row's identity leads the tree back to its own code, and the demo bus carries only what the rows say.
#include "core/DeviceTypeCodes.h"
#include "core/PageRows.h"
#include "sim/Bus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

using namespace kiv::pages;

namespace {

QString NodeTextOf(const ModuleIdentity& id, int address = 1) {
  const uint32_t suffix = uint32_t(uint8_t(id.suffix.size() > 0 ? id.suffix[0] : ' ')) << 8 |
                          uint8_t(id.suffix.size() > 1 ? id.suffix[1] : ' ');
  return ModuleNodeText(address, id.deviceType, suffix, id.extendedSeries ? kExtendedSeriesTag : 0);
}

std::vector<std::string> Variants(const PageRow& row) {
  std::vector<std::string> out;
  std::string v;
  for (const char* p = row.variants;; ++p) {
    if (*p == ',' || *p == 0) {
      if (!v.empty()) out.push_back(v);
      v.clear();
      if (*p == 0) break;
    } else {
      v += *p;
    }
  }
  return out;
}

// Rows the tree never yields (their modules report a family's identity): made by their code only.
const std::set<uint32_t> kReachedByCodeOnly = {0x3927A};

TEST(ModuleRows, EveryRowsIdentityComesBackToItsCode) {
  std::set<uint32_t> codes;
  for (const PageRow& row : PageTable()) {
    SCOPED_TRACE(row.model);
    EXPECT_TRUE(codes.insert(row.code).second) << "code twice";
    // The model text names the model alone: log rows, file names and model checks take it as it stands.
    EXPECT_EQ(std::string(row.model).find(' '), std::string::npos);
    EXPECT_EQ(FindPageRow(row.code), &row);
    if (kReachedByCodeOnly.count(row.code)) {
      EXPECT_NE(DeviceTypeCodeOfNode(NodeTextOf(IdentityOfRow(row))), row.code) << "the tree yields it now";
      continue;
    }
    EXPECT_EQ(DeviceTypeCodeOfNode(NodeTextOf(IdentityOfRow(row))), row.code)
        << NodeTextOf(IdentityOfRow(row)).toStdString();
    for (const std::string& v : Variants(row))
      EXPECT_EQ(DeviceTypeCodeOfNode(NodeTextOf(IdentityOfRow(row, v.c_str()))), row.code) << v;
  }
}

TEST(ModuleRows, TheDemoBusCarriesEachModelsOwnIdentity) {
  std::string err;
  auto bus = sim::Bus::load(KIV_TEST_SOURCE_DIR "/sim/demo-bus-full.ini", &err);
  ASSERT_TRUE(bus) << err;
  for (sim::SimModule* m : bus->modules()) {
    SCOPED_TRACE(m->config().section);
    const auto& id = m->identity;
    const QString node = ModuleNodeText(id.address, id.deviceType, id.modelSuffix, id.seriesTag);
    const PageRow* row = FindPageRow(DeviceTypeCodeOfNode(node));
    ASSERT_NE(row, nullptr) << node.toStdString();
    // Its model text is the row's, or the row's with one of its suffix variants.
    const std::string model = m->config().model;
    bool named = model == row->model;
    for (const std::string& v : Variants(*row)) {
      char text[16];
      std::snprintf(text, sizeof text, "QMR-%04X", IdentityOfRow(*row).deviceType);
      named |= model == text + v;
    }
    EXPECT_TRUE(named) << model << " is served as " << row->model;
  }
}

// Variants whose channels differ from their family row's: their page's variant table gives them.
const std::set<std::string> kVariantsWithOwnChannels = {"QMR-3204AH"};

// The demo bus states each module's channel counts again: they are the counts of its model's row.
TEST(ModuleRows, TheDemoBusModulesHaveTheirRowsChannelCounts) {
  std::string err;
  auto bus = sim::Bus::load(KIV_TEST_SOURCE_DIR "/sim/demo-bus-full.ini", &err);
  ASSERT_TRUE(bus) << err;
  ASSERT_FALSE(bus->modules().empty());
  for (sim::SimModule* m : bus->modules()) {
    const auto& id = m->identity;
    const PageRow* row = FindPageRow(DeviceTypeCodeOfNode(ModuleNodeText(id.address, id.deviceType, id.modelSuffix, id.seriesTag)));
    ASSERT_NE(row, nullptr) << m->config().section;
    SCOPED_TRACE(m->config().section + " (" + row->model + ")");
    const sim::ModuleConfig& c = m->config();
    if (kVariantsWithOwnChannels.count(c.model)) continue;
    EXPECT_EQ(c.diChannels, row->channels.di) << "DI";
    EXPECT_EQ(c.doChannels, row->channels.do_) << "DO";
    EXPECT_EQ(c.aiChannels, row->channels.ai) << "AI";
    EXPECT_EQ(c.aoChannels, row->channels.ao) << "AO";
  }
}

}  // namespace
