#include "pages/dio_newer/CQMR3876BA.h"
