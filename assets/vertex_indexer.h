// Merges bit-identical corners into an indexed triangle mesh with 16-bit indices.
#pragma once

#include "mesh_arrays.h"

// Appends the distinct vertices of `source` (in order of first occurrence) to `destination`
// and one index per source corner, winding kept. Callers pass an empty destination.
// Indices wrap past 65,536 distinct vertices: callers refuse such meshes.
void indexVertices(const MeshArrays& source, MeshArrays& destination);
