#include "pages/analog_in_2/CQMR38F5.h"
