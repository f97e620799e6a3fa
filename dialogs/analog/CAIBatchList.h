#pragma once
// What the AI lists of the parameter window add to the batch list: the page's AI records, range
// table, display formats and live rows (CAIList::m_pRows); the live row of a channel is told
// (WM_VALUES_READ) after its row showed the records; a list shown again shows the records; its
// parameters live in holding registers from bases given at construction. A row's own set button
// waits while a worker of its list runs.
#include "dialogs/analog/AIListTypes.h"
#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/CBatchRow.h"

#include <initializer_list>

class CAIDlg;
class QGridLayout;
class QLineEdit;
class QPushButton;
struct SAnalogChannelParam;
struct SChannelFormat;

// What every AI list is made from (the parameter window's arguments).
struct SAIListArgs {
  uint32_t nDeviceType = 0;
  CQMR8642K_RS485* pPort = nullptr;
  QString strModel;
  int nAddress = 0;
  int nChannels = 0;
  SAnalogChannelParam* pParams = nullptr;
  const SRangeTableEntry* pRanges = nullptr;
  int nRanges = 0;
  CAIDlg* const* pLiveRows = nullptr;  // one per channel, or null
  SChannelFormat* pFormats = nullptr;
};

class CAIBatchList : public CBatchList {
 public:
  CAIBatchList(const kiv::batch::ListSpec& spec, const SAIListArgs& args, std::initializer_list<int> registers);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // Every row shows its record and tells its live row.
  void ShowAll();
  void NotifyLive(int ch) const;
  SAnalogChannelParam& Record(int ch) const;
  SChannelFormat& Format(int ch) const;
  // Channel 0's record has conversion on.
  bool ConversionActive() const;
  // The five buttons and every row's edits, lists and buttons usable, or greyed (a list that only
  // fits one conversion mode).
  void EnableForMode(bool enable);
  int32_t Handle() const;
  void LogText(const QString& text) const { Log(text); }
  // What set-all writes for a channel whose row is refused: the value the module gave, else the
  // row's (set-all has checked that one of the two is there), never a value never read.
  kiv::batch::Values KeptValues(int ch) const;

  const uint32_t m_nDeviceType;
  const SRangeTableEntry* m_pRanges;
  int m_nRanges;

 protected:
  void showEvent(QShowEvent* event) override;
  // Before the rows show the records on a show (the common list locks its formats there).
  virtual void BeforeShow() {}

 private:
  SChannelFormat* m_pFormats;
  std::array<CAIDlg*, kiv::analog::kListChannels> m_pLiveRows{};
};

// A row of an AI list: group box "AI%d", controls in grid row 1 (captions in row 0 of channel 0's
// row only) and its own set button 2196. It draws the list's parameters as reads (ShowReads).
class CAIBatchRow : public CReadRow {
 public:
  enum : int { IDC_SET = 2196 };
  CAIBatchRow(CAIBatchList& list, int nChannel);

  void EnableSet(bool enable) override;
  virtual void OnBnClickedSet() = 0;
  // The row's record shown (ShowOwnRecord, then the parameters' reads), then its live row told.
  void ShowValues();
  void ShowInitial(const kiv::batch::Reads& reads) override;

 protected:
  // What the row shows of its record beyond the list's parameters (a display format, the floats
  // or unit of a list that makes its own calls); an import leaves it to the list.
  virtual void ShowOwnRecord() {}
  // The group box and its grid; the set button after `columns` controls.
  QGridLayout* Build(int columns);
  // A column caption (row 0 only) over grid column `column`.
  void Caption(QGridLayout* grid, int column, int id, const char* text);
  CAIBatchList& List() const { return m_aiList; }
  SAnalogChannelParam& Record() const { return m_aiList.Record(m_nChannel); }
  SChannelFormat& Format() const { return m_aiList.Format(m_nChannel); }

  CAIBatchList& m_aiList;
  QPushButton* m_pSet = nullptr;
};

namespace kiv::analog {
// The one-edit body of the unit and line-resistance rows: caption 2677 "单位" over grid column 0
// (row 0 only), edit `id` below it and, when given, a static text right of the edit.
QLineEdit* AddUnitEdit(QGridLayout* grid, QWidget* box, int ch, int id, const char* after);
}
