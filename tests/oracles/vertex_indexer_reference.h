// The vertex indexer written with an ordered map over the 32 key bytes, kept as the
// reference that the hash-table indexer is tested, fuzzed and measured against.
#pragma once

#include "mesh_arrays.h"

// Same contract and output as indexVertices.
void indexVerticesReference(const MeshArrays& source, MeshArrays& destination);
