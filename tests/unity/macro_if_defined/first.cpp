#define WITH_EXTRAS
