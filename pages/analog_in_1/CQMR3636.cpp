#include "pages/analog_in_1/CQMR3636.h"
