#ifndef OBJINFO_REPORT_H
#define OBJINFO_REPORT_H

#include "modelobj.h"

#include <cstdio>

// A summary for people: counts, bounds, materials with their maps, material runs.
void PrintTextReport(std::FILE* out, const char* path, const ModelOBJ& model);

// The whole model as one JSON document: counts, bounds, materials, runs, vertices, indices.
void PrintJsonReport(std::FILE* out, const char* path, const ModelOBJ& model);

#endif
