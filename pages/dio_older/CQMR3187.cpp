#include "pages/dio_older/CQMR3187.h"
