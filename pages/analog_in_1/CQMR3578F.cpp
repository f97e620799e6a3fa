#include "pages/analog_in_1/CQMR3578F.h"
