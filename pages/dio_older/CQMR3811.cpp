#include "pages/dio_older/CQMR3811.h"
