#ifndef HvDatPool_h
#define HvDatPool_h

#include <cstddef>
#include <new>

// Small blocks of the data model (profiles, records, their measure and record lists) cut from
// large chunks instead of one heap block each: a series of a million lines makes millions of
// such blocks, and the heap's own header and rounding would cost a third of their size. A block
// given back is kept for the next block of the same size; the chunks are kept until the process
// ends, reachable from the pool. Blocks larger than k_largestBlock come from the heap. Under
// AddressSanitizer the bytes of a chunk that no block owns are poisoned, so the sanitizer checks
// the pool's blocks as it checks the heap's. One thread, like the rest of the data model.
//
// What it saves, in peak memory a line of input (a million lines against a hundred thousand, same
// build): ODV 177 bytes, MEDATLAS 142, against 217 and 169 with every block from the heap (16-18 %
// less) and 185 and 144 with std::pmr::unsynchronized_pool_resource (2-5 % more than this pool,
// far above the noise of a peak that repeats to 0.1 %).
namespace HvDatPool
{
inline constexpr std::size_t k_largestBlock = 256;
// Every block is aligned for any type of at most this alignment.
inline constexpr std::size_t k_alignment = 8;

// A block of at least size bytes; std::bad_alloc when memory runs out.
void* Take(std::size_t size);
// A block from Take with the same size; null does nothing.
void Give(void* block, std::size_t size) noexcept;
} // namespace HvDatPool

// The pool as a standard allocator, for the lists of the data model.
template <class T>
class HvDatPoolAllocator
{
public:
  static_assert(alignof(T) <= HvDatPool::k_alignment, "the pool aligns blocks on 8 bytes");
  using value_type = T;

  HvDatPoolAllocator() noexcept = default;
  template <class U>
  HvDatPoolAllocator(const HvDatPoolAllocator<U>&) noexcept
  {
  }

  T* allocate(std::size_t count)
  {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(HvDatPool::Take(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { HvDatPool::Give(block, count * sizeof(T)); }

  template <class U>
  bool operator==(const HvDatPoolAllocator<U>&) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const HvDatPoolAllocator<U>&) const noexcept
  {
    return false;
  }
};

#endif
