#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HvDfaProfileIndex.h"

namespace
{
// Profiles appended one by one, as a reader does, each with its date and time in seconds.
struct Reader
{
  HvDatProfile* Add(std::int64_t seconds)
  {
    owned.push_back(std::make_unique<HvDatProfile>());
    owned.back()->SetDateTime(HvPltTime(seconds));
    profiles.push_back(owned.back().get());
    index.Added(profiles);
    return profiles.back();
  }
  HvDatProfile* Find(std::int64_t seconds) { return index.Find(profiles, seconds); }

  std::vector<std::unique_ptr<HvDatProfile>> owned;
  std::vector<HvDatProfile*> profiles;
  HvDfaProfileIndex index;
};

TEST(HvDfaProfileIndexTest, FindsInOrderAndOutOfOrder)
{
  Reader reader;
  EXPECT_EQ(reader.Find(100), nullptr);
  HvDatProfile* const p100 = reader.Add(100);
  HvDatProfile* const p200 = reader.Add(200);
  HvDatProfile* const p300 = reader.Add(300);
  // In order: the same or the next one first, then by halves, in any order.
  for (std::int64_t seconds : {100, 200, 300, 300, 100, 200})
    EXPECT_EQ(reader.Find(seconds)->GetDateTime().Seconds(), seconds);
  for (std::int64_t seconds : {50, 150, 250, 350})
    EXPECT_EQ(reader.Find(seconds), nullptr) << seconds;

  // A profile out of order: every profile is still found, the new one too.
  HvDatProfile* const p150 = reader.Add(150);
  HvDatProfile* const undated = reader.Add(0);
  EXPECT_EQ(reader.Find(100), p100);
  EXPECT_EQ(reader.Find(150), p150);
  EXPECT_EQ(reader.Find(200), p200);
  EXPECT_EQ(reader.Find(300), p300);
  EXPECT_EQ(reader.Find(0), undated);
  EXPECT_EQ(reader.Find(250), nullptr);

  reader.index.Clear();
  reader.profiles.clear();
  EXPECT_EQ(reader.Find(100), nullptr);
  HvDatProfile* const p400 = reader.Add(400);
  EXPECT_EQ(reader.Find(400), p400);
}
} // namespace
