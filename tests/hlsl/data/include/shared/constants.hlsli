#define SHARED_RED 0.25
