#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "HvDfaOceanSiteSize.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
constexpr std::uint64_t k_largest = std::numeric_limits<std::uint64_t>::max();

class HvDfaOceanSiteSizeTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

TEST_F(HvDfaOceanSiteSizeTest, CellsAndBytesOfTheValuesTheFileDefines)
{
  const struct
  {
    std::uint64_t profiles;
    std::uint64_t levels;
    std::uint64_t parameters;
    std::uint64_t cells;
    std::uint64_t bytes;
  } cases[] = {
      // 18 bytes a profile, 5 a level, 6 a cell and parameter.
      {3, 2, 3, 6, 3 * 18 + 2 * 5 + 6 * 3 * 6},
      // Without levels DEPTH still has one index.
      {1, 0, 0, 0, 18 + 5},
      {0, 0, 0, 0, 5},
      // Sizes past any number stop at the largest, never wrap round to a small one.
      {std::uint64_t(1) << 40, std::uint64_t(1) << 40, 3, k_largest, k_largest},
      {std::uint64_t(1) << 30, std::uint64_t(1) << 30, std::uint64_t(1) << 10, std::uint64_t(1) << 60, k_largest},
  };
  for (const auto& c : cases)
  {
    const HvDfaOceanSiteSize size(c.profiles, c.levels, c.parameters);
    EXPECT_EQ(size.Cells(), c.cells) << c.profiles << " x " << c.levels;
    EXPECT_EQ(size.Bytes(), c.bytes) << c.profiles << " x " << c.levels << " x " << c.parameters;
  }
}

TEST_F(HvDfaOceanSiteSizeTest, AGridOfMoreThanAHundredCellsAValueIsRefused)
{
  const HvDfaOceanSiteSize size(199, 200, 1);
  // 39800 cells: 398 values are the fewest it may have.
  size.CheckGrid(398);
  std::vector<std::string> texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { size.CheckGrid(397); }, &texts), std::vector<int>{6630});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : 199 x 200 x 1 = 39800 cells, 397 values")) << texts[0];
  // Without values there is no parameter and no grid variable to fill.
  HvDfaOceanSiteSize(1000, 1000, 0).CheckGrid(0);
}

// Every parameter gets the whole grid: ten parameters write ten grids, so the values read must
// fill a hundredth of all their cells, not of one grid's.
TEST_F(HvDfaOceanSiteSizeTest, TheBoundCountsTheCellsOfEveryParameter)
{
  const HvDfaOceanSiteSize size(199, 200, 10);
  size.CheckGrid(3980);
  std::vector<std::string> texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { size.CheckGrid(3979); }, &texts), std::vector<int>{6630});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : 199 x 200 x 10 = 398000 cells, 3979 values")) << texts[0];
  // Cells past any number are refused, never wrapped round to a small count that passes.
  const HvDfaOceanSiteSize huge(std::uint64_t(1) << 32, std::uint64_t(1) << 16, std::uint64_t(1) << 16);
  EXPECT_EQ(HvTest::FailureMessages([&] { huge.CheckGrid(1); }), std::vector<int>{6630});
}
} // namespace
