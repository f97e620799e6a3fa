#include "pages/analog_in_1/CQMR3204.h"
