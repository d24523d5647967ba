// The OBJ reader written with the C library's formatted scanning (fscanf), kept as the
// reference that the fast reader is tested, fuzzed and measured against.
#pragma once

#include <cstdio>
#include <string_view>

#include "obj_reader.h"

// Reads `file` to its end with fscanf: "%127s" headers, "%f %f %f\n" / "%f %f\n" values,
// "%d/%d/%d %d/%d/%d %d/%d/%d\n" faces, other lines skipped by fgets into 1000 bytes;
// scanning runs in the "C" locale. Appends to `tables`; false at the first face line that
// does not give nine integers.
bool scanObjFileReference(std::FILE* file, ObjTables& tables);

// readObjMesh built on scanObjFileReference: the same messages, result and arrays (the line
// that says where and why a file is refused comes from explainObjRefusal, as there).
bool readObjMeshReference(const char* path, MeshArrays& destination);

// Whether this C library's scanf reads "nan(n-char-sequence)" as one number, as the C
// standard's grammar has it (glibc from 2.41 does); older libraries stop after "nan", and
// the fast reader, which follows the grammar, then reads texts holding such a sequence
// otherwise than this reference.
bool referenceReadsNanSequences();

// Whether `text` holds "nan(" in any case: a text the two readers may read differently when
// referenceReadsNanSequences() is false.
bool holdsNanSequence(std::string_view text);
