#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "HvDatLeveledRecord.h"
#include "HvDatPool.h"
#include "HvDatProfile.h"

namespace
{
struct Block
{
  unsigned char* bytes;
  std::size_t size;
  unsigned char mark;
};

void Fill(const Block& block)
{
  for (std::size_t k = 0; k < block.size; ++k)
    block.bytes[k] = block.mark;
}

// 1 when every byte of the block still holds its mark: no other block shares its memory.
bool Intact(const Block& block)
{
  for (std::size_t k = 0; k < block.size; ++k)
    if (block.bytes[k] != block.mark)
      return false;
  return true;
}
} // namespace

// Blocks of every size around the grain and the pool's limit, taken, given back in part and taken
// again: each is aligned and none overlaps another, whether it is new or given back before.
TEST(HvDatPoolTest, BlocksOfAnySizeAreAlignedAndDisjointAcrossReuse)
{
  const std::size_t sizes[] = {
      0, 1, 7, 8, 9, 16, 24, 56, 72, 120, 255, HvDatPool::k_largestBlock, HvDatPool::k_largestBlock + 1, 4096};
  std::vector<Block> blocks;
  unsigned char mark = 1;
  // Enough blocks to cross chunk boundaries.
  for (int round = 0; round < 400; ++round)
    for (std::size_t size : sizes)
    {
      blocks.push_back(Block{static_cast<unsigned char*>(HvDatPool::Take(size)), size, mark++});
      if (mark == 0)
        mark = 1;
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().bytes) % HvDatPool::k_alignment, 0u) << size;
      Fill(blocks.back());
    }
  // Every other block back, then as many again: the freed ones are handed out anew.
  std::vector<Block> kept;
  for (std::size_t k = 0; k < blocks.size(); ++k)
    if (k % 2 == 0)
      HvDatPool::Give(blocks[k].bytes, blocks[k].size);
    else
      kept.push_back(blocks[k]);
  for (std::size_t k = 0; k < blocks.size() / 2; ++k)
  {
    const std::size_t size = sizes[k % (sizeof sizes / sizeof sizes[0])];
    kept.push_back(Block{static_cast<unsigned char*>(HvDatPool::Take(size)), size, mark++});
    if (mark == 0)
      mark = 1;
    Fill(kept.back());
  }
  for (const Block& block : kept)
    EXPECT_TRUE(Intact(block)) << block.size;
  for (const Block& block : kept)
    HvDatPool::Give(block.bytes, block.size);
  HvDatPool::Give(nullptr, 8);
}

// New blocks of one size are cut side by side from a chunk: no header or padding between them,
// which is what the pool saves against the heap.
TEST(HvDatPoolTest, NewBlocksOfOneSizeSitSideBySide)
{
  constexpr std::size_t k_size = 24;
  std::vector<unsigned char*> blocks;
  // More than any earlier test gave back of this size: the last ones are new.
  for (int k = 0; k < 4000; ++k)
    blocks.push_back(static_cast<unsigned char*>(HvDatPool::Take(k_size)));
  int adjacent = 0;
  for (std::size_t k = 1; k < blocks.size(); ++k)
    adjacent += blocks[k] == blocks[k - 1] + k_size;
  // A chunk holds some 2700 of them: all but the steps from one chunk to the next.
  EXPECT_GT(adjacent, 2000);
  for (unsigned char* block : blocks)
    HvDatPool::Give(block, k_size);
}

// Records of different classes and sizes destroyed through the base class, profiles and lists that
// grow and shrink: the blocks that come back are the right size for whoever takes them next.
TEST(HvDatPoolTest, RecordsAndProfilesKeepTheirContentsThroughReuse)
{
  struct Wide : HvDatLeveledRecord
  {
    double extra[20] = {};
  };
  std::vector<std::unique_ptr<HvDatRecord>> records;
  for (int k = 0; k < 3000; ++k)
  {
    std::unique_ptr<HvDatRecord> record;
    if (k % 3 == 0)
      record = std::make_unique<Wide>();
    else if (k % 3 == 1)
      record = std::make_unique<HvDatLeveledRecord>();
    else
      record = std::make_unique<HvDatRecord>();
    for (int m = 0; m <= k % 5; ++m)
      record->AddMeasure(HvDatMeasure("P" + std::to_string(m), k + m, '1'));
    records.push_back(std::move(record));
  }
  // Every other one destroyed, then profiles made in their place.
  std::vector<std::unique_ptr<HvDatProfile>> profiles;
  for (std::size_t k = 0; k < records.size(); k += 2)
  {
    records[k].reset();
    profiles.push_back(std::make_unique<HvDatProfile>());
    profiles.back()->SetDateTime(HvPltTime(static_cast<std::int64_t>(k) + 1));
    profiles.back()->AddRecord(records[k + 1].get());
  }
  for (std::size_t k = 1; k < records.size(); k += 2)
  {
    ASSERT_EQ(records[k]->GetMeasureCount(), static_cast<int>(k % 5) + 1);
    for (int m = 0; m <= static_cast<int>(k % 5); ++m)
      EXPECT_EQ(records[k]->Measures()[m].GetValue(), static_cast<double>(k) + m);
  }
  for (std::size_t k = 0; k < profiles.size(); ++k)
  {
    EXPECT_EQ(profiles[k]->GetDateTime().Seconds(), static_cast<std::int64_t>(2 * k) + 1);
    EXPECT_EQ(profiles[k]->GetRecord(0), records[2 * k + 1].get());
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define HV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HV_TEST_ASAN 1
#endif
#endif

#ifdef HV_TEST_ASAN
#include <sanitizer/asan_interface.h>

// The sanitizer sees into the chunks: the bytes past a block's size, a block given back and the
// bytes of a chunk not yet handed out are poisoned, and a block taken again is whole once more.
TEST(HvDatPoolDeathTest, TheSanitizerSeesEveryByteOutsideTheBlocksHandedOut)
{
  unsigned char* const odd = static_cast<unsigned char*>(HvDatPool::Take(12));
  EXPECT_FALSE(__asan_address_is_poisoned(odd + 11));
  EXPECT_TRUE(__asan_address_is_poisoned(odd + 12));

  unsigned char* const given = static_cast<unsigned char*>(HvDatPool::Take(40));
  HvDatPool::Give(given, 40);
  EXPECT_TRUE(__asan_address_is_poisoned(given));
  EXPECT_TRUE(__asan_address_is_poisoned(given + 39));
  unsigned char* const again = static_cast<unsigned char*>(HvDatPool::Take(40));
  EXPECT_EQ(__asan_region_is_poisoned(again, 40), nullptr);
  HvDatPool::Give(again, 40);

  // More blocks of the largest size than any earlier test gave back: the last one is cut from a
  // chunk, and what follows it there was never handed out.
  std::vector<unsigned char*> blocks;
  for (int k = 0; k < 1000; ++k)
    blocks.push_back(static_cast<unsigned char*>(HvDatPool::Take(HvDatPool::k_largestBlock)));
  EXPECT_TRUE(__asan_address_is_poisoned(blocks.back() + HvDatPool::k_largestBlock));
  for (unsigned char* block : blocks)
    HvDatPool::Give(block, HvDatPool::k_largestBlock);

  // And the sanitizer stops the process at such a use, as it does on the heap.
  EXPECT_DEATH(odd[12] = 1, "use-after-poison");
  HvDatPool::Give(odd, 12);
}
#endif
