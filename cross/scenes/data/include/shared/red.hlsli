#define SHARED_RED 0.75
