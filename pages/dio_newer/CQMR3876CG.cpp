#include "pages/dio_newer/CQMR3876CG.h"
