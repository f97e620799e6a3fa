#include "pages/dio_older/CQMR3604.h"

