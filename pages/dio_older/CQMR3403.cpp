#include "pages/dio_older/CQMR3403.h"
