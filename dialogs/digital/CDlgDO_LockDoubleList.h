#pragma once
// Batch list of the master/slave mode of the dual-machine linkage (low 16 bits of field 30 of
// each DO record). The module keeps one word for it, register 8087 (read as an input register,
// written as a holding register): the row and the workers all use that one register.
#include "dialogs/digital/CBatchList.h"

struct SDigitalChannelParam;

class CDlgDO_LockDoubleList : public CBatchList {
  Q_OBJECT

 public:
  enum { IDD = 306 };
  static constexpr int kModeRegister = 8087;
  static const kiv::batch::ListSpec kSpec;

  CDlgDO_LockDoubleList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                        SDigitalChannelParam* pParams, QWidget* parent = nullptr);

 protected:
  CBatchRow* MakeRow(int ch) override;
};
