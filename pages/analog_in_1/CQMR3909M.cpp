#include "pages/analog_in_1/CQMR3909M.h"
