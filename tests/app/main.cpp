/*
 * Gets the test program's entry point from the included header's macro.
 */
#include "app_test_support.h"

PINDOBLE_APP_TEST_MAIN()
