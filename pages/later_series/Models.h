#pragma once
// The per-channel DO boards of the later series as rows of the shared DO page
// (dialogs/digital/CNewerDOPage): the sixteen-output boards on register-addressed calls with modes
// from 1, the two- and four-relay boards on the per-function calls with modes from 0.
#include "dialogs/analog/OneTemplateModel.h"
#include "dialogs/analog/TcInputModel.h"
#include "dialogs/digital/NewerDOPageModel.h"
#include "pages/family_bases/OlderOutputs.h"
#include "pages/family_bases/RelayVariants.h"

#include <span>

namespace kiv::later_series {

extern const kiv::digital::SNewerDOModel kModel3469A;
extern const kiv::digital::SNewerDOModel kModel3469B;
extern const kiv::digital::SNewerDOModel kModel3679A;
extern const kiv::digital::SNewerDOModel kModel3679B;
extern const kiv::digital::SNewerDOModel kModel3681A;
extern const kiv::digital::SNewerDOModel kModel3681B;

// The sixteen-output, sixteen-input list-tab pages: what differs between the three models.
struct SListTabModel {
  const char* caption;  // group box 1463
  const char* note;     // the contact note under the tabs, or null
};
extern const SListTabModel kModel3549A;
extern const SListTabModel kModel3549B;
extern const SListTabModel kModel3549C;

// The eight-relay QMR-3312D/DY page: its relay rows, and its variants by the model suffix (the DY
// variant's relays are coils from register 0x10).
extern const kiv::dio::OutputRows kRelays3312;
extern const std::span<const kiv::RelayVariant> kVariants3312;

// The eight-thermocouple QMR-E3721N: a row of the shared thermocouple input page, with the ADC rate.
extern const kiv::tc_input::STcInputModel kModelE3721N;

// The QMR-339D: a row of the one-template AI page, and its four relay rows.
extern const kiv::one_template::SOneTemplateModel kModel339D;
extern const kiv::dio::OutputRows kRelays339D;

}  // namespace kiv::later_series
