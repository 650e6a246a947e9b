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
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : 199 x 200 = 39800 cells, 397 values")) << texts[0];
  // Without values there is no parameter and no grid variable to fill.
  HvDfaOceanSiteSize(1000, 1000, 0).CheckGrid(0);
}
} // namespace
