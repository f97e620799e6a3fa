#include "pages/dio_older/CQMR3186.h"

