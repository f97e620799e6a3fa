#include "pages/analog_in_2/CQMR3449_30.h"
