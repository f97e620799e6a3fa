#pragma once
// Rows of the polling input pages with a channel panel (COneTemplatePage): the QMR-3342 (four
// current or voltage inputs) and the QMR-3342+ (two inputs and an ambient temperature and humidity
// sensor).
#include "dialogs/analog/OneTemplateModel.h"

namespace kiv::temperature_weighing {

extern const kiv::one_template::SOneTemplateModel kModel3342;
extern const kiv::one_template::SOneTemplateModel kModel3342Plus;

}  // namespace kiv::temperature_weighing
