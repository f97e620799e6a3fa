#pragma once
// The parameter window's vocabulary: one row per category (tree item, branch, the flag of record 0
// that makes it exist, the list class that edits it, where the list goes). The window talks to no
// module; the lists do. List classes live above this library, so each list library hands its
// makers over as a table (class name -> maker), as the page families hand over their creators.
#include <QString>

#include <cstdint>
#include <span>

class CQMR8642K_RS485;
class QWidget;
struct SAnalogChannelParam;
struct SChannelFormat;
struct SDIChannelData;
struct SDigitalChannelParam;

namespace kiv::param {

enum class Branch { AI, AO, DI, DO, DOAlarm };

// What a list is made from: the module, the records of its branch (the page's arrays, edited in
// place) and what some lists take besides.
struct ListArgs {
  CQMR8642K_RS485* port = nullptr;  // not owned; the lists read its handle at every call
  QString model;
  int address = 0;
  int channels = 0;
  uint32_t deviceType = 0;
  SDigitalChannelParam* doRecords = nullptr;
  SDIChannelData* diRecords = nullptr;
  SAnalogChannelParam* aiRecords = nullptr;
  void* aoRecords = nullptr;
  // AI and AO lists: the model's range table and its length, the live rows, the display formats.
  const void* rangeTable = nullptr;
  int rangeCount = 0;
  void* liveRows = nullptr;
  SChannelFormat* formats = nullptr;
  void* extra = nullptr;  // the DO parameter list's page argument, passed on unchanged
};

// Makes a list as a hidden child of `parent` (created from its template); null when it cannot.
using ListMaker = QWidget* (*)(const ListArgs& args, QWidget* parent);
struct ListMakerEntry {
  const char* className;
  ListMaker make;
};
using ListMakerTable = std::span<const ListMakerEntry>;

struct Category {
  Branch branch;
  const char* text;      // tree item text; a category is found by it
  const char* under;     // text of the parent item, or null (a child of the branch's root)
  const char* listClass;
  unsigned templateId;   // the list's dialog template (kept with the class)
  bool (*exists)(const ListArgs& args);
  int shiftX = 0;        // pixels right of the view's client rectangle (same width)
  int channels = 0;      // > 0: the list gets this channel count instead of the records'
};

// Every category, per branch in tree order.
std::span<const Category> Categories();
// Root item text of a branch ("AI", "AO", "DI", "DO").
const char* RootText(Branch branch);
// The root is drawn plain (not bold) when its branch offers no category: DI only.
bool PlainRootWhenEmpty(Branch branch);
// The category with this exact text, or null (root items and unknown texts).
const Category* FindCategory(const QString& text);

}  // namespace kiv::param
