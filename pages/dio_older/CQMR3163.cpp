#include "pages/dio_older/CQMR3163.h"
