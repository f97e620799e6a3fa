#include "pages/analog_in_1/CQMR3204S2.h"
