// Reads the v / vt / vn / triangle-face subset of Wavefront OBJ into unindexed arrays.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "mesh_arrays.h"
#include "load_failures.h"

// What one OBJ text holds, in file order, before the faces are resolved: the values of its
// v, vt (V already negated) and vn lines, and the 1-based (position, texture coordinate,
// normal) indices of every face corner, as written.
struct ObjTables {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec2> texCoords;
  std::vector<glm::vec3> normals;
  std::vector<glm::ivec3> corners;
};

// Scans `size` bytes of OBJ text exactly as the C library's formatted scanning reads it
// ("%s" headers, "%f %f %f\n" values, "%d/%d/%d ..." faces, 999-character skips), with '.'
// as decimal separator whatever the locale. Appends to `tables`. Returns false at the first
// face line that does not give nine integers; `tables` then holds what was read before it.
// When `faceHeaders` is given, the byte offset of every face's "f" header is appended to it,
// the failing face's included.
bool scanObjText(const char* text, std::size_t size, ObjTables& tables,
                 std::vector<std::size_t>* faceHeaders = nullptr);

// Appends one position, texture coordinate and normal per corner of `tables` to
// `destination`. Returns false, with `destination` unchanged, when an index is 0, negative
// or beyond the entries of its table.
bool resolveObjCorners(const ObjTables& tables, MeshArrays& destination);

// Where and why an OBJ text is refused, told to the user after the parser's message.
struct ObjRefusal {
  std::size_t line = 0;  // 1-based line of the face at fault; 0 when the text is read whole
  std::string reason;    // the face's form, or the index that names no entry
};

// For a text that scanObjText or resolveObjCorners refuses: the first face at fault and
// what is wrong with it: its corner count and index pattern (quads, polygons, v/vt, v//vn
// ...) when it does not scan, else the first index out of range and the size of its table.
ObjRefusal explainObjRefusal(const char* text, std::size_t size);

// Reads the file whole and appends one position, texture coordinate and normal per face
// corner, in file order, to `destination` (callers pass empty arrays; `indices` is left
// alone). Prints its progress and failures on standard output, a refusal followed by a line
// naming the file, the line and the reason. Returns false, with
// `destination` unchanged, when the file cannot be opened or when a face cannot be parsed or
// names a missing entry. Never reads standard input. Given `failures`, a failure adds the
// path and its reason there (the system's error text, "is not a regular file", or the line
// at fault and why).
bool readObjMesh(const char* path, MeshArrays& destination, LoadFailures* failures = nullptr);

// Why a file that reads as an OBJ text with no face draws nothing, in a few words: "is empty",
// "binary data at line N" (a byte no text has: a control character other than white space),
// or "holds no faces" (comments, or tables without faces).
std::string describeFacelessObj(const char* path);
