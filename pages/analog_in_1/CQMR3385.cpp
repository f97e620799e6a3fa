#include "pages/analog_in_1/CQMR3385.h"
