#include "pages/analog_in_1/CQMR3444KB_Sub.h"
