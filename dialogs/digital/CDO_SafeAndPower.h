#pragma once
// Row of the safe and power-on list: the channel's two states as pictures; a click toggles one
// and writes it at once. The whole-module models read all their outputs' states, flip this
// channel's and write them all back (logging the success); the others write this channel alone.
#include "dialogs/digital/CBatchRow.h"
#include "dialogs/digital/SafePowerBody.h"

struct SDigitalChannelParam;

class CDO_SafeAndPower : public CReadRow {
 public:
  enum { IDD = 279 };
  using Body = kiv::digital::SafePowerBody;

  CDO_SafeAndPower(CBatchList& list, int nChannel);

  // Reads and the list's workers: a nonzero field shows on.
  void ShowReads(const kiv::batch::Reads& reads) override;
  // The row's first look: on only for the value 1.
  void ShowInitial(const kiv::batch::Reads& reads) override;
  kiv::batch::RowValues Values() const override;

  void OnStnClickedSafeValue() { Toggle(Body::kSafe); }
  void OnStnClickedPowerOnValue() { Toggle(Body::kPower); }

  // Outputs of a model addressed through the whole-module byte calls; 0: the range calls.
  static int WholeModuleCount(const QString& strModel);

 private:
  void Toggle(int which);
  void ToggleWholeModule(int which, int count);
  SDigitalChannelParam& Record() const;

  Body m_body;
};
