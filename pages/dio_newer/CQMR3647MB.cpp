#include "pages/dio_newer/CQMR3647MB.h"
