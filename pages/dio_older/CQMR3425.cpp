#include "pages/dio_older/CQMR3425.h"
