#include "pages/dio_newer/CQMR3806C.h"
