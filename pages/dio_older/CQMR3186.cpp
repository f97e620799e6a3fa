#include "pages/dio_older/CQMR3186.h"

KIV_PAGE_CREATOR(CQMR3186)
