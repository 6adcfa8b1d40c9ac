#pragma once

#include <cstddef>
#include <new>

namespace engine {

// Storage for scene objects and components. Objects of one size are handed
// out side by side from large blocks, so the components a frame walks in
// order sit next to each other in memory instead of between strings and
// other allocations; an update pass over thousands of them then reads
// neighbouring cache lines. Freed slots are reused by the next object of
// the same size; blocks are kept for the life of the process. Sizes above
// the largest class go to the global allocator, and so does everything in
// the thread sanitizer's build; under AddressSanitizer the pool poisons the
// memory it does not hand out, so use after release is still caught.
namespace object_pool {

void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;

}  // namespace object_pool

}  // namespace engine
