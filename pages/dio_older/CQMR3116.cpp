#include "pages/dio_older/CQMR3116.h"
