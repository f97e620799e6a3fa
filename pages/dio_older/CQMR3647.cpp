#include "pages/dio_older/CQMR3647.h"
