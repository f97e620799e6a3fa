#pragma once
// One record per module model: the page factory's row (page code, page class, model text, dialog
// template, message box) with what a simulated module of the model needs (channel counts, suffix
// variants). Test buses and the demo bus are made from, or checked against, these rows.
#include <cstdint>
#include <span>
#include <string>

namespace kiv::pages {

// Message box shown after the page's window is made, before it is listed and shown.
enum class PageBox { None, NotYetSupported /* "尚不支持" */, NotSupportedForNow /* "暂不支持" */ };

struct ModuleChannels {
  int di = 0;
  int do_ = 0;
  int ai = 0;
  int ao = 0;
};

struct PageRow {
  uint32_t code = 0;            // page code the factory switches on (see DeviceTypeCodes.h)
  const char* className = "";   // page class, e.g. "CQMR3425"; its family's creator table names it
  const char* model = "";       // model text, e.g. "QMR-3425D": page caption, log rows, tree node
  unsigned templateId = 0;      // dialog template given to Create
  PageBox box = PageBox::None;
  bool built = false;           // the page class exists (a family lists its creator)
  ModuleChannels channels{};    // what a simulated module of the row has
  uint32_t deviceType = 0;      // type the module reports; 0: the digits of the model text
  const char* suffix = nullptr;  // suffix letters the module reports; null: those of the model text
  const char* variants = "";    // further suffix letters served by the same row, comma separated
};

// Every module row (the port settings code 0 is handled by the host).
std::span<const PageRow> PageTable();
const PageRow* FindPageRow(uint32_t code);
const PageRow* FindPageRowByClass(const char* className);

// The identity record a module of this model reports: device type, suffix letters (high byte
// first) and the extended series tag, derived from the model text ("QMR-3876AA" -> 0x3876, "AA").
struct ModuleIdentity {
  uint32_t deviceType = 0;
  std::string suffix;  // up to two letters, as the bus file's Suffix key takes them
  bool extendedSeries = false;
};
ModuleIdentity IdentityOfModel(const char* model, const char* suffixOverride = nullptr);
// The identity a module of the row reports (variant: one of the row's further suffixes, or null).
ModuleIdentity IdentityOfRow(const PageRow& row, const char* variant = nullptr);

}  // namespace kiv::pages
