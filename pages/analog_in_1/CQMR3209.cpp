#include "pages/analog_in_1/CQMR3209.h"
