#include "pages/analog_in_2/CQMR3874_3.h"
