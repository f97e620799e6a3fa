#include "pages/analog_in_2/CQMR3577.h"
