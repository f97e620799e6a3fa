#include "pages/analog_in_1/CQMR3639.h"
