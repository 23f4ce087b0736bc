/*
 * The test program's entry point, supplied whole by one macro.
 */
#include "private_home.h"

PINDOBLE_PRIVATE_HOME_MAIN()
