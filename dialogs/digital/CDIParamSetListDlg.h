#pragma once
// "DI参数配置": the modal table of a page's DI channels (working mode, filter with the minimum
// level widths, inversion, counter preset), opened from the page's live DI list. Apply-to-all,
// set-all and a row's successful mode write rebuild the DI header of the page's recorder.
#include "dialogs/digital/CParamTableDlg.h"
#include "pages/base/ChannelParams.h"

class CDIListDlg;

class CDIParamSetListDlg : public CParamTableDlg {
  Q_OBJECT

 public:
  enum { IDD = 395 };
  static const kiv::table::TableSpec kSpec;

  // records: channel 0's record of the page's `count` records; the live list must exist.
  CDIParamSetListDlg(CQMR8642K_RS485* pPort, const kiv::PageContext& doc, const QString& strModel, int nAddress,
                     int nChannels, SDIChannelData* pParams, CDIListDlg* pList, CSaveDataDlg_csv* pRecorder,
                     QWidget* parent = nullptr);

 protected:
  CParamTableRow* MakeRow(int ch, QWidget* parent) override;
};
