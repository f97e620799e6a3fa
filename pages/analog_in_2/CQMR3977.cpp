#include "pages/analog_in_2/CQMR3977.h"
