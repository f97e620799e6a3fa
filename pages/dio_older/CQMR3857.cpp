#include "pages/dio_older/CQMR3857.h"
