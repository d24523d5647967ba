// libFuzzer target: the OBJ scanner and the vertex indexer on arbitrary bytes, each checked
// against its reference (the fscanf reader, the ordered-map indexer) for identical output;
// every refused text must be explained by one of its lines and a reason.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "obj_reader.h"
#include "obj_reader_reference.h"
#include "vertex_indexer.h"
#include "vertex_indexer_reference.h"

namespace {

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void fail(const char* what) {
  std::fprintf(stderr, "readers or indexers disagree: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  ObjTables fast;
  const bool fastResult = scanObjText(text, size, fast);

  // The same bytes through fscanf, from a stream over a private copy; not where this C
  // library stops after "nan" in "nan(...)", which the fast reader takes whole.
  static const bool readsNanSequences = referenceReadsNanSequences();
  if (readsNanSequences || !holdsNanSequence(std::string_view(text, size))) {
    std::vector<char> bytes(text, text + size);
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "r");
    if (stream == nullptr) fail("fmemopen");
    ObjTables reference;
    const bool referenceResult = scanObjFileReference(stream, reference);
    std::fclose(stream);

    if (fastResult != referenceResult) fail("result");
    if (!sameBits(fast.positions, reference.positions)) fail("positions");
    if (!sameBits(fast.texCoords, reference.texCoords)) fail("texCoords");
    if (!sameBits(fast.normals, reference.normals)) fail("normals");
    if (!sameBits(fast.corners, reference.corners)) fail("corners");
  }

  MeshArrays corners;
  if (!fastResult || !resolveObjCorners(fast, corners)) {
    // A refused text is explained by a line of the text and a reason.
    const ObjRefusal refusal = explainObjRefusal(text, size);
    const std::size_t lines = static_cast<std::size_t>(std::count(text, text + size, '\n')) + 1;
    if (refusal.line < 1 || refusal.line > lines || refusal.reason.empty()) fail("refusal");
    return 0;
  }
  MeshArrays hashed, ordered;
  indexVertices(corners, hashed);
  indexVerticesReference(corners, ordered);
  if (!sameBits(hashed.positions, ordered.positions)) fail("indexed positions");
  if (!sameBits(hashed.texCoords, ordered.texCoords)) fail("indexed texCoords");
  if (!sameBits(hashed.normals, ordered.normals)) fail("indexed normals");
  if (hashed.indices != ordered.indices) fail("indices");
  return 0;
}
