#include "pages/analog_in_1/CQMR3956.h"
