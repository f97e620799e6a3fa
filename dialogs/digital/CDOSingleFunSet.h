#pragma once
// One channel's row of the DO single-function list: the safe and power-on pictures; a click
// writes the opposite state of that channel at once (range calls, this channel only).
#include "dialogs/digital/SafePowerBody.h"

#include <QWidget>

class CQMR8642K_RS485;
struct SDigitalChannelParam;

class CDOSingleFunSet : public QWidget {
 public:
  enum { IDD = 494 };

  CDOSingleFunSet(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannel,
                  SDigitalChannelParam* pParam, QWidget* parent = nullptr);

  void OnStnClickedSafeValue() { Toggle(kiv::digital::SafePowerBody::kSafe); }
  void OnStnClickedPowerOnValue() { Toggle(kiv::digital::SafePowerBody::kPower); }

  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  int m_nAddress;
  int m_nChannel;
  SDigitalChannelParam* m_pParam;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Toggle(int which);

  kiv::digital::SafePowerBody m_body;
};
