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
// the largest class, and every allocation in sanitizer builds (so that use
// after free is still caught), go to the global allocator.
namespace object_pool {

void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;

}  // namespace object_pool

}  // namespace engine
