#include "pages/dio_newer/CQMR3958N.h"
