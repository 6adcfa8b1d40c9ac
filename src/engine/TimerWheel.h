#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Timers sorted into buckets of a fixed span of time, on a ring that covers
// a horizon ahead of the clock; timers beyond it wait in a heap until the
// clock comes near. Adding a timer and taking a due one cost the same however
// many are waiting, where a heap of all of them would cost their logarithm
// and reach far across memory at every step. Each frame looks only at the
// buckets the clock has passed since the last one.
//
// `Entry` has a `double wake`: the time it falls due.
template <class Entry>
class TimerWheel {
 public:
  explicit TimerWheel(double span = 1.0 / 64.0, size_t buckets = 1024)
      : span_(span), ring_(buckets) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void push(Entry e) {
    if (!(e.wake <= kNever)) e.wake = kNever;  // NaN and +inf: never due
    ++size_;
    const int64_t b = bucketOf(e.wake);
    if (b >= cursor_ + static_cast<int64_t>(ring_.size())) {
      far_.push_back(e);
      std::push_heap(far_.begin(), far_.end(), later);
      return;
    }
    ring_[index(std::max(b, cursor_))].push_back(e);
  }

  // Appends every timer due by `now` (wake <= now) to `out`, in no
  // particular order, and forgets them.
  void popDue(double now, std::vector<Entry>& out) {
    if (size_ == 0) return;
    const int64_t last = bucketOf(std::min(now, kNever));
    const size_t before = out.size();
    if (last > cursor_) {
      // Buckets the clock has passed; a jump longer than the ring visits
      // each bucket once.
      const int64_t passed = std::min<int64_t>(last - cursor_, ring_.size());
      for (int64_t b = cursor_; b < cursor_ + passed; ++b) take(ring_[index(b)], now, out);
      cursor_ = last;
      // What was not due yet (a rounding at a bucket's edge) waits in the
      // clock's bucket.
      for (size_t i = before; i < out.size();) {
        if (out[i].wake <= now) {
          ++i;
          continue;
        }
        ring_[index(cursor_)].push_back(out[i]);
        out[i] = out.back();
        out.pop_back();
      }
      // Timers that came within the horizon.
      const int64_t horizon = cursor_ + static_cast<int64_t>(ring_.size());
      while (!far_.empty() && bucketOf(far_.front().wake) < horizon) {
        std::pop_heap(far_.begin(), far_.end(), later);
        Entry e = far_.back();
        far_.pop_back();
        ring_[index(std::max(bucketOf(e.wake), cursor_))].push_back(e);
      }
    }
    take(ring_[index(cursor_)], now, out);
    size_ -= out.size() - before;
  }

 private:
  // Far enough that bucket numbers stay well inside 64 bits.
  static constexpr double kNever = 1e15;

  static bool later(const Entry& a, const Entry& b) { return a.wake > b.wake; }
  int64_t bucketOf(double t) const { return static_cast<int64_t>(std::floor(t / span_)); }
  size_t index(int64_t bucket) const {
    const auto n = static_cast<int64_t>(ring_.size());
    return static_cast<size_t>(((bucket % n) + n) % n);
  }
  // Moves the due timers of `bucket` to `out`, keeping the others in order.
  static void take(std::vector<Entry>& bucket, double now, std::vector<Entry>& out) {
    size_t keep = 0;
    for (size_t i = 0; i < bucket.size(); ++i) {
      if (bucket[i].wake <= now)
        out.push_back(bucket[i]);
      else
        bucket[keep++] = bucket[i];
    }
    bucket.resize(keep);
  }

  double span_;
  std::vector<std::vector<Entry>> ring_;
  std::vector<Entry> far_;  // a heap, soonest first
  int64_t cursor_ = 0;      // buckets before it are empty (clocks start at 0)
  size_t size_ = 0;
};

}  // namespace engine
