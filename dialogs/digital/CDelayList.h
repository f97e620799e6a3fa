#pragma once
// The DO delay lists as one list over a table of kinds: the jog and the two flash delays (ms;
// read as input registers, written as holding registers, 32-bit low-order first) and the two
// edge delays (0.1 ms; holding registers, high-order first). Channel c's value is the 32-bit
// value at the kind's first register + 2c. One CDelayRow per channel: an edit, its unit and a
// set button that writes that channel alone.
#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/CBatchRow.h"

struct SDigitalChannelParam;

namespace kiv::batch {

struct DelayKind {
  ListSpec spec;        // field, registers, failure texts, INI suffix and key
  int captionId;        // column caption, row 0 only
  const char* caption;
  int editId;
  int unitId;
  const char* unit;
};

enum DelayKindIndex { kJogDelay, kFlashCloseDelay, kFlashBreakDelay, kHighToLowDelay, kLowToHighDelay };
extern const DelayKind kDelayKinds[5];

}  // namespace kiv::batch

class CDelayRow : public CReadRow {
 public:
  CDelayRow(CBatchList& list, int nChannel, const kiv::batch::DelayKind& kind);

  void ShowReads(const kiv::batch::Reads& reads) override;
  // The edit's text as an unsigned decimal number; nothing for a text the check refuses.
  kiv::batch::RowValues Values() const override;
  // A delay that is no number or lies past its registers: the range box, nothing written.
  bool CheckTyped() override;

 private:
  const kiv::batch::DelayKind& m_kind;
};

class CDelayList : public CBatchList {
 public:
  CDelayList(kiv::batch::DelayKindIndex kind, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
             int nChannels, SDigitalChannelParam* pParams, QWidget* parent);

 protected:
  CBatchRow* MakeRow(int ch) override;

 private:
  const kiv::batch::DelayKind& m_kind;
};

// The lists by their class names.
#define KIV_DELAY_LIST(Class, Template, Kind)                                                               \
  class Class : public CDelayList {                                                                         \
   public:                                                                                                  \
    enum { IDD = Template };                                                                                \
    Class(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,                     \
          SDigitalChannelParam* pParams, QWidget* parent = nullptr)                                         \
        : CDelayList(kiv::batch::Kind, pPort, strModel, nAddress, nChannels, pParams, parent) {}            \
  };
KIV_DELAY_LIST(CDlgDO_ClickDelayList, 345, kJogDelay)
KIV_DELAY_LIST(CDlgDO_FlashOFFList, 350, kFlashCloseDelay)
KIV_DELAY_LIST(CDlgDO_FlashBreakList, 356, kFlashBreakDelay)
KIV_DELAY_LIST(CDOHiToLowDelayList, 510, kHighToLowDelay)
KIV_DELAY_LIST(CDOLowToHiDelayList, 512, kLowToHighDelay)
#undef KIV_DELAY_LIST
