#pragma once
// The bytes the program has taken from the heap and not yet given back, where the
// allocator can tell: built with AddressSanitizer (the native and fuzz builds). Lets a
// test compare what a unit says it holds with what it really holds. The count is the
// whole process's: a change tells about one unit only while no other thread allocates.
#include <cstddef>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define KP_HEAP_IN_USE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KP_HEAP_IN_USE 1
#endif
#endif

#ifdef KP_HEAP_IN_USE
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline std::optional<size_t> HeapInUse() {
#ifdef KP_HEAP_IN_USE
  return __sanitizer_get_current_allocated_bytes();
#else
  return std::nullopt;
#endif
}
