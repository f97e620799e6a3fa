#include "pages/analog_in_2/CQMR3874_2.h"
