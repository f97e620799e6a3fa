#include "pages/analog_in_1/CQMR3850N.h"
