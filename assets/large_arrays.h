// Storage for the large arrays of the OBJ reader and the vertex indexer, advised to use
// 2 MB pages. The first touch of every fresh page costs a fault, and on virtual machines a
// 4 KB fault is costly enough to dominate reading and indexing a big model; the advice
// changes nothing else. Internal to the assets library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace largeArrays {

constexpr std::size_t hugePageSize = std::size_t{2} << 20;

// Asks for huge pages on the whole 2 MB pages inside [data, data + bytes).
inline void adviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + hugePageSize - 1) & ~(hugePageSize - 1);
  const std::uintptr_t last = (start + bytes) & ~(hugePageSize - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Makes room for at least `count` elements, in storage advised to use huge pages before
// the elements already held are copied into it.
template <typename T>
void reserve(std::vector<T>& values, std::size_t count) {
  if (count <= values.capacity()) return;
  std::vector<T> larger;
  larger.reserve(count);
  adviseHugePages(larger.data(), larger.capacity() * sizeof(T));
  larger.insert(larger.end(), values.begin(), values.end());
  values.swap(larger);
}

// push_back that grows by doubling into huge-page storage.
template <typename T>
inline void append(std::vector<T>& values, const T& value) {
  if (values.size() == values.capacity()) reserve(values, values.size() * 2 + 1024);
  values.push_back(value);
}

struct FreeDeleter {
  void operator()(void* data) const { std::free(data); }
};
template <typename T>
using Buffer = std::unique_ptr<T[], FreeDeleter>;

// An uninitialised array of at least `count` trivial elements; from 2 MB on, 2 MB aligned
// and advised to use huge pages.
template <typename T>
Buffer<T> allocate(std::size_t count) {
  const std::size_t bytes = count * sizeof(T) > 0 ? count * sizeof(T) : 1;
  const bool large = bytes >= hugePageSize;
  const std::size_t rounded = (bytes + hugePageSize - 1) & ~(hugePageSize - 1);
  Buffer<T> buffer(static_cast<T*>(large ? std::aligned_alloc(hugePageSize, rounded)
                                         : std::malloc(bytes)));
  if (!buffer) throw std::bad_alloc();
  if (large) adviseHugePages(buffer.get(), rounded);
  return buffer;
}

}  // namespace largeArrays
