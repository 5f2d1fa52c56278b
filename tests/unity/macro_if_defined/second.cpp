/*
 * extras() returns 1 only if WITH_EXTRAS is defined before this point.
 */
#if defined(WITH_EXTRAS)
int extras() { return 1; }
#else
int extras() { return 0; }
#endif
