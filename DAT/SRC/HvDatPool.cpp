#include "HvDatPool.h"

#if defined(__SANITIZE_ADDRESS__)
#define HV_DAT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HV_DAT_POOL_ASAN 1
#endif
#endif

#ifdef HV_DAT_POOL_ASAN
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer, the bytes of a chunk that no block owns are poisoned: a read or write
// past a block's size, or into a block given back, is reported like one on the heap.
#define HV_DAT_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define HV_DAT_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define HV_DAT_POOL_POISON(address, size) ((void)(address), (void)(size))
#define HV_DAT_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace
{
constexpr std::size_t k_classCount = HvDatPool::k_largestBlock / HvDatPool::k_alignment;
// Large enough that the chunks' own heap headers do not count, small enough that a short run
// does not reserve much.
constexpr std::size_t k_chunkSize = std::size_t{1} << 16;

struct FreeBlock
{
  FreeBlock* next;
};

// Each chunk begins with the address of the chunk made before it, so that every chunk stays
// reachable from the pool (a leak checker sees no leak) without a list on the heap.
struct Chunk
{
  Chunk* previous;
};
// The header takes the room of one grain, so the blocks after it stay aligned.
constexpr std::size_t k_chunkHeader = HvDatPool::k_alignment;
static_assert(sizeof(Chunk) <= k_chunkHeader, "the chunk header holds one pointer");

// Trivially destructible: blocks may still be given back while static objects are destroyed.
struct Pool
{
  FreeBlock* freeBlocks[k_classCount];
  Chunk* lastChunk;
  char* next;
  std::size_t left;
};
Pool g_pool;

// The size class of a block of at most k_largestBlock bytes: 0 for 1 to 8 bytes, and so on.
std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / HvDatPool::k_alignment; }
} // namespace

void* HvDatPool::Take(std::size_t size)
{
  if (size > k_largestBlock)
    return ::operator new(size);
  const std::size_t sizeClass = ClassOf(size);
  if (FreeBlock* reused = g_pool.freeBlocks[sizeClass])
  {
    // no-mutate below: nothing outside the sanitizer build, whose pool test sees it
    HV_DAT_POOL_UNPOISON(reused, sizeof(FreeBlock)); // no-mutate: see above
    g_pool.freeBlocks[sizeClass] = reused->next;
    // no-mutate below: nothing outside the sanitizer build, whose pool test sees it
    HV_DAT_POOL_POISON(reused, sizeof(FreeBlock)); // no-mutate: see above
    HV_DAT_POOL_UNPOISON(reused, size); // no-mutate: nothing outside the sanitizer build, whose pool test sees it
    return reused;
  }
  const std::size_t rounded = (sizeClass + 1) * k_alignment;
  if (g_pool.left < rounded)
  {
    // The rest of the current chunk is too small for this block: it stays unused.
    Chunk* const chunk = static_cast<Chunk*>(::operator new(k_chunkSize));
    chunk->previous = g_pool.lastChunk;
    g_pool.lastChunk = chunk;
    g_pool.next = reinterpret_cast<char*>(chunk) + k_chunkHeader;
    g_pool.left = k_chunkSize - k_chunkHeader;
    // no-mutate below: nothing outside the sanitizer build, whose pool test sees it
    HV_DAT_POOL_POISON(g_pool.next, g_pool.left); // no-mutate: see above
  }
  void* const block = g_pool.next;
  g_pool.next += rounded;
  g_pool.left -= rounded;
  HV_DAT_POOL_UNPOISON(block, size); // no-mutate: nothing outside the sanitizer build, whose pool test sees it
  return block;
}

void HvDatPool::Give(void* block, std::size_t size) noexcept
{
  if (block == nullptr)
    return;
  if (size > k_largestBlock)
  {
    ::operator delete(block);
    return;
  }
  FreeBlock* const freed = static_cast<FreeBlock*>(block);
  const std::size_t sizeClass = ClassOf(size);
  // The whole rounded block: a later use of any of its bytes is a use after it was given back.
  // no-mutate below: nothing outside the sanitizer build, whose pool test sees it
  HV_DAT_POOL_UNPOISON(freed, sizeof(FreeBlock)); // no-mutate: see above
  freed->next = g_pool.freeBlocks[sizeClass];
  // no-mutate below: nothing outside the sanitizer build, whose pool test sees it
  HV_DAT_POOL_POISON(block, (sizeClass + 1) * k_alignment); // no-mutate: see above
  g_pool.freeBlocks[sizeClass] = freed;
}
