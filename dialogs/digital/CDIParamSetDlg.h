#pragma once
// One DI channel's row of "DI参数配置": working mode, filter enable with the minimum high and low
// widths, inversion, counter preset and "设置本通道".
#include "dialogs/digital/CParamTableDlg.h"
#include "pages/base/ChannelParams.h"

class CDIParamSetDlg : public CParamTableRow {
 public:
  enum {
    IDD = 402,
    IDC_MODE = 2606,
    IDC_FILTER = 1399,
    IDC_WIDTH_HIGH = 2582,
    IDC_WIDTH_LOW = 1356,
    IDC_INVERT = 2607,
    IDC_PRESET = 1575,
  };

  // record: the channel's record, owned by the page.
  CDIParamSetDlg(CParamTableDlg& table, int nChannel, SDIChannelData* record, QWidget* parent);

  void SetValues(const SDIChannelData& record);
  // Fields 0, 8, 5, 9, 10, 11 from the controls; the others are left alone.
  void GetValues(SDIChannelData& record) const;

  void ShowReads(const kiv::table::Reads& reads) override;
  kiv::table::Values Typed() const override;
  void ApplyModeRule(int32_t mode) override;
  bool Entered(size_t s) const override;

  void OnBnClickedFilter();

 private:
  SDIChannelData* m_pData;
};
