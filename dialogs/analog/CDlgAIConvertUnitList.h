#pragma once
// Batch list "单位设置": every channel's unit text, one field per channel in one block of holding
// registers from 7000 (UnitFields.h), read and written in one request. Usable while the module
// converts (any conversion mode but 0).
#include "dialogs/analog/CAIBatchList.h"

class CDlgAIConvertUnit;

class CDlgAIConvertUnitList : public CAIBatchList {
 public:
  enum { IDD = 484 };
  static const kiv::batch::ListSpec kSpec;

  explicit CDlgAIConvertUnitList(const SAIListArgs& args);
  CDlgAIConvertUnit* UnitRow(int ch) const;

 protected:
  CBatchRow* MakeRow(int ch) override;
  BlockWork Blocks(Run run) override;
  void ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                     kiv::batch::ImportRefusals& refused) override;
  bool ExportChannel(kiv::Profile& ini, int ch) override;
  QStringList FileKeys() const override;
  bool ChannelKnown(int ch) const override;
  void BeforeShow() override;
};
