#ifndef WORLD_RINGBUFFER_H
#define WORLD_RINGBUFFER_H

#include <array>
#include <cassert>
#include <cstddef>

// A deque of at most N elements in place, for histories kept on the per-cycle path:
// index 0 is the front. Pushing onto a full buffer is the caller's fault.
template <typename T, std::size_t N>
class RingBuffer {
 public:
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  static constexpr std::size_t capacity() { return N; }

  void push_front(const T& v) {
    assert(count < N);
    head = (head + N - 1) % N;
    items[head] = v;
    ++count;
  }
  void pop_back() {
    assert(count > 0);
    --count;
  }

  T& operator[](std::size_t i) { return items[(head + i) % N]; }
  const T& operator[](std::size_t i) const { return items[(head + i) % N]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[count - 1]; }

 private:
  std::array<T, N> items{};
  std::size_t head = 0;
  std::size_t count = 0;
};

#endif
