// Reads the v / vt / vn / triangle-face subset of Wavefront OBJ into unindexed arrays.
#pragma once

#include "mesh_arrays.h"

// Appends one position, texture coordinate and normal per face corner, in file order, to
// `destination` (callers pass empty arrays; `indices` is left alone). Returns false, with
// `destination` unchanged, when the file cannot be opened or a face cannot be parsed.
bool readObjMesh(const char* path, MeshArrays& destination);
