#include "pages/dio_newer/CQMR3876CA.h"
