// Replaces every later token None, even a scoped enumerator, with 0L.
#define None 0L
