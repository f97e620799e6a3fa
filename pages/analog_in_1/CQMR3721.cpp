#include "pages/analog_in_1/CQMR3721.h"
