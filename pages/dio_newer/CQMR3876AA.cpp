#include "pages/dio_newer/CQMR3876AA.h"
