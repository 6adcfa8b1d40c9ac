#include "engine/ObjectPool.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

// Under AddressSanitizer the pool stays on and poisons what it does not
// hand out (free slots, the unused tail of a block, a slot's bytes past the
// size asked for), so that the sanitizer sees the pool's own faults. The
// thread and memory sanitizers get the global allocator.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_POOL_POISON 1
#elif defined(__SANITIZE_THREAD__)
#define ORV_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_POOL_POISON 1
#elif __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORV_POOL_OFF 1
#endif
#endif

#ifdef ORV_POOL_POISON
#include <sanitizer/asan_interface.h>
#define ORV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ORV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ORV_POISON(p, n) ((void)(p), (void)(n))
#define ORV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::object_pool {

#ifdef ORV_POOL_OFF

void* allocate(std::size_t bytes) {
  return ::operator new(bytes);
}
void release(void* p, std::size_t) noexcept {
  ::operator delete(p);
}

#else

namespace {

constexpr std::size_t kGrain = 16;  // slot sizes are multiples of this, and aligned to it
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlockBytes = 64 * 1024;

struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass {
  FreeSlot* free = nullptr;
  char* cursor = nullptr;  // the unused tail of the newest block
  char* end = nullptr;
};

class Pool {
 public:
  void* allocate(std::size_t bytes) {
    const std::size_t index = (bytes + kGrain - 1) / kGrain - 1;
    const std::size_t slot = (index + 1) * kGrain;
    std::lock_guard lock(mutex_);
    SizeClass& c = classes_[index];
    if (c.free) {
      FreeSlot* s = c.free;
      ORV_UNPOISON(s, sizeof(FreeSlot));
      c.free = s->next;
      ORV_POISON(s, slot);
      ORV_UNPOISON(s, bytes);
      return s;
    }
    if (c.cursor == c.end) {
      // Blocks of whole slots; a class larger than a block's share gets a
      // block of a few slots.
      const std::size_t bytesPerBlock = std::max(kBlockBytes / slot, std::size_t{8}) * slot;
      blocks_.push_back(std::make_unique<Block[]>(bytesPerBlock / sizeof(Block)));
      c.cursor = reinterpret_cast<char*>(blocks_.back().get());
      c.end = c.cursor + bytesPerBlock;
      ORV_POISON(c.cursor, bytesPerBlock);
    }
    void* p = c.cursor;
    c.cursor += slot;
    ORV_UNPOISON(p, bytes);
    return p;
  }

  void release(void* p, std::size_t bytes) noexcept {
    const std::size_t index = (bytes + kGrain - 1) / kGrain - 1;
    std::lock_guard lock(mutex_);
    auto* s = static_cast<FreeSlot*>(p);
    ORV_UNPOISON(s, sizeof(FreeSlot));  // a slot smaller than the link
    s->next = classes_[index].free;
    classes_[index].free = s;
    ORV_POISON(s, (index + 1) * kGrain);
  }

 private:
  struct alignas(kGrain) Block {
    char bytes[kGrain];
  };
  std::mutex mutex_;
  std::array<SizeClass, kClasses> classes_{};
  std::vector<std::unique_ptr<Block[]> > blocks_;
};

// Never destroyed: objects of static lifetime may be freed after it would be.
Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
  return pool().allocate(bytes);
}
void release(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes == 0 || bytes > kLargest)
    ::operator delete(p);
  else
    pool().release(p, bytes);
}

#endif

}  // namespace engine::object_pool
