#pragma once
// The heap bytes the calling thread has taken and not given back, where the allocator can
// tell: built with AddressSanitizer (the native and fuzz builds), whose allocation hooks
// count them here per thread. Lets a test compare what a unit says it holds with what it
// really took. Other threads' blocks never count (libFuzzer's memory watch allocates
// while a target runs), so only a change across calls of this thread tells anything:
// the count starts at the first call, and a block freed here counts whoever took it.
#include <cstddef>
#include <cstdint>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define KP_HEAP_IN_USE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KP_HEAP_IN_USE 1
#endif
#endif

#ifdef KP_HEAP_IN_USE
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*AMalloc)(const volatile void*, size_t),
                                              void (*AFree)(const volatile void*));
int __sanitizer_get_ownership(const volatile void* APointer);
size_t __sanitizer_get_allocated_size(const volatile void* APointer);
}

namespace heap_in_use_detail {

inline constinit thread_local int64_t Taken = 0;

inline void OnMalloc(const volatile void*, size_t ASize) { Taken += static_cast<int64_t>(ASize); }

// Runs while the block is still allocated; a block that is not (a double free) is left
// for the sanitizer to report.
inline void OnFree(const volatile void* APointer) {
  if (__sanitizer_get_ownership(APointer)) Taken -= static_cast<int64_t>(__sanitizer_get_allocated_size(APointer));
}

}  // namespace heap_in_use_detail
#endif

inline std::optional<int64_t> HeapInUse() {
#ifdef KP_HEAP_IN_USE
  static const bool counting =
      __sanitizer_install_malloc_and_free_hooks(heap_in_use_detail::OnMalloc, heap_in_use_detail::OnFree) != 0;
  if (counting) return heap_in_use_detail::Taken;
#endif
  return std::nullopt;
}
