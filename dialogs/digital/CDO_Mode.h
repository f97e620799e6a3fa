#pragma once
// Row of the DO mode list: the channel's working mode in a combo of the modes the module offers
// (the extended set when its record says so, the three plain modes on the QMR-35642, else none).
#include "dialogs/digital/CBatchRow.h"

struct SDigitalChannelParam;

class CDO_Mode : public CComboRow {
 public:
  enum { IDD = 282, IDC_MODE = 1345, IDC_CAPTION = 1465 };
  CDO_Mode(CBatchList& list, int nChannel, const SDigitalChannelParam& record);

  // Entries and codes for a record and a model text.
  static ComboCoding Coding(const SDigitalChannelParam& record, const QString& strModel);
};
