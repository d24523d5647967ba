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

#if defined(_WIN32)
#include <malloc.h>  // _aligned_malloc: Windows' C library has no aligned_alloc
#else
#include <sys/mman.h>
#endif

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

// Storage aligned to `alignment` and its release below, which Windows pairs as
// _aligned_malloc and _aligned_free.
inline void* allocateAligned(std::size_t alignment, std::size_t bytes) {
#if defined(_WIN32)
  return _aligned_malloc(bytes, alignment);
#else
  return alignment <= alignof(std::max_align_t) ? std::malloc(bytes)
                                                 : std::aligned_alloc(alignment, bytes);
#endif
}

struct FreeDeleter {
  void operator()(void* data) const {
#if defined(_WIN32)
    _aligned_free(data);
#else
    std::free(data);
#endif
  }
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
  Buffer<T> buffer(static_cast<T*>(large ? allocateAligned(hugePageSize, rounded)
                                         : allocateAligned(alignof(std::max_align_t), bytes)));
  if (!buffer) throw std::bad_alloc();
  if (large) adviseHugePages(buffer.get(), rounded);
  return buffer;
}

}  // namespace largeArrays
