#include "pages/dio_older/CQMR3604.h"

KIV_PAGE_CREATOR(CQMR3604)
