#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/ObjectPool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct Block {
  unsigned char* p;
  size_t bytes;
  unsigned char mark;
};

bool intact(const Block& b) {
  for (size_t i = 0; i < b.bytes; ++i)
    if (b.p[i] != b.mark) return false;
  return true;
}

// Live blocks never share bytes, whatever sizes come and go, and every block
// is aligned for any scene object or component.
TEST(ObjectPool, LiveBlocksStayApartAndAlignedThroughReuse) {
  const size_t sizes[] = {1, 8, 16, 17, 64, 65, 320, 1000, 1024, 1025, 4096};
  std::vector<Block> live;
  unsigned char mark = 1;
  auto add = [&](size_t bytes) {
    auto* p = static_cast<unsigned char*>(engine::object_pool::allocate(bytes));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << bytes;
    std::memset(p, mark, bytes);
    live.push_back({p, bytes, mark});
    mark = static_cast<unsigned char>(mark % 250 + 1);
  };
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 400; ++i) add(sizes[i % std::size(sizes)]);
    // Free every other one, then fill their places again.
    std::vector<Block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 2) {
        engine::object_pool::release(live[i].p, live[i].bytes);
      } else {
        kept.push_back(live[i]);
      }
    }
    live = kept;
    for (const Block& b : live) ASSERT_TRUE(intact(b)) << b.bytes;
  }
  for (int i = 0; i < 400; ++i) add(sizes[(i * 7) % std::size(sizes)]);
  for (const Block& b : live) EXPECT_TRUE(intact(b)) << b.bytes;
  for (const Block& b : live) engine::object_pool::release(b.p, b.bytes);
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the pool is on and shows the sanitizer what it does
// not hand out: a released slot, and a slot's bytes past the size asked for,
// until the slot is handed out again.
TEST(ObjectPool, WhatIsNotHandedOutIsPoisoned) {
  auto* p = static_cast<unsigned char*>(engine::object_pool::allocate(40));
  EXPECT_FALSE(__asan_region_is_poisoned(p, 40));
  EXPECT_TRUE(__asan_address_is_poisoned(p + 40)) << "the slot's tail past 40 bytes";
  engine::object_pool::release(p, 40);
  EXPECT_TRUE(__asan_address_is_poisoned(p)) << "a released slot";
  EXPECT_TRUE(__asan_address_is_poisoned(p + 39));
  // The same size takes the released slot again, whole.
  auto* q = static_cast<unsigned char*>(engine::object_pool::allocate(40));
  EXPECT_EQ(q, p) << "the pool is not in use";
  EXPECT_FALSE(__asan_region_is_poisoned(q, 40));
  EXPECT_DEATH(*reinterpret_cast<volatile unsigned char*>(q + 44) = 1, "use-after-poison");
  engine::object_pool::release(q, 40);
}
#endif

}  // namespace
