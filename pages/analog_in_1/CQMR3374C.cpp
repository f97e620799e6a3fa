#include "pages/analog_in_1/CQMR3374C.h"
