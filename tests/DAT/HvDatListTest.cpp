#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "HvDatList.h"
#include "HvDatMeasure.h"

namespace
{
// Elements of both kinds the data model keeps: record pointers (one held inside the list) and
// measures (a code to count, so that every copy and destruction must pair).
int g_targets[64];

template <class T>
T MakeElement(int k);
template <>
int* MakeElement<int*>(int k)
{
  return &g_targets[k % 64];
}
template <>
HvDatMeasure MakeElement<HvDatMeasure>(int k)
{
  return HvDatMeasure("P" + std::to_string(k % 7), k, static_cast<char>('a' + k % 5));
}

template <class T>
void ExpectSame(const HvDatList<T>& list, const std::vector<T>& model, int step)
{
  ASSERT_EQ(list.size(), model.size()) << step;
  EXPECT_EQ(list.empty(), model.empty()) << step;
  EXPECT_GE(list.capacity(), list.size()) << step;
  bool same = true;
  for (std::size_t k = 0; k < model.size(); ++k)
    same = same && list[k] == model[k];
  std::size_t walked = 0;
  for (const T& element : list)
    same = same && element == model[walked++];
  ASSERT_TRUE(same) << step;
}

// Random operations on the list and on a vector side by side: after each, the same elements in
// the same order. Lists of zero, one and two elements come often, where the element held inside
// moves out to a block and back into a fresh list.
template <class T>
void RunAgainstVector(unsigned seed)
{
  std::mt19937 random(seed);
  HvDatList<T> list;
  std::vector<T> model;
  for (int step = 0; step < 2000; ++step)
  {
    // Short lists: the cases of interest are at the first few places.
    if (model.size() > 40)
    {
      list.clear();
      model.clear();
    }
    const int element = static_cast<int>(random() % 1000);
    const std::size_t at = model.empty() ? 0 : random() % model.size();
    switch (random() % 10)
    {
    case 0:
    case 1:
    case 2:
      list.push_back(MakeElement<T>(element));
      model.push_back(MakeElement<T>(element));
      break;
    case 3:
    {
      const std::size_t place = model.empty() ? 0 : random() % (model.size() + 1);
      const auto inserted = list.insert(list.begin() + place, MakeElement<T>(element));
      EXPECT_EQ(inserted, list.begin() + place);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(place), MakeElement<T>(element));
      break;
    }
    case 4:
    case 5:
      if (!model.empty())
      {
        const auto next = list.erase(list.begin() + at);
        EXPECT_EQ(next, list.begin() + at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      }
      break;
    case 6:
      // An element of the list itself, at the moment the list is full and moves.
      if (!model.empty())
      {
        while (list.size() < list.capacity())
        {
          list.push_back(list[0]);
          model.push_back(model[0]);
        }
        list.push_back(list[at]);
        model.push_back(model[at]);
      }
      break;
    case 7:
    {
      HvDatList<T> copy(list);
      HvDatList<T> assigned;
      assigned.push_back(MakeElement<T>(element));
      assigned = copy;
      HvDatList<T> moved(std::move(copy));
      ExpectSame(moved, model, step);
      ExpectSame(assigned, model, step);
      list = std::move(moved);
      break;
    }
    case 8:
    {
      HvDatList<T> other;
      other.reserve(random() % 4);
      list.swap(other);
      ExpectSame(other, model, step);
      ExpectSame(list, std::vector<T>(), step);
      other.swap(list);
      break;
    }
    default:
      if (random() % 8 == 0)
      {
        list.clear();
        model.clear();
      }
      else
        list.reserve(model.size() + random() % 3);
      break;
    }
    ExpectSame(list, model, step);
    if (testing::Test::HasFatalFailure())
      return;
  }
}
} // namespace

TEST(HvDatListTest, BehavesAsAVectorForPointersAndMeasures)
{
  for (unsigned seed : {1u, 2u, 3u})
  {
    RunAgainstVector<int*>(seed);
    RunAgainstVector<HvDatMeasure>(seed);
  }
}

// One pointer fits in the list itself; a second moves both to a block, in order.
TEST(HvDatListTest, OnePointerIsHeldInsideTheList)
{
  static_assert(sizeof(HvDatList<int*>) == 16, "a list takes sixteen bytes");
  HvDatList<int*> list;
  EXPECT_EQ(list.capacity(), 1u);
  list.push_back(&g_targets[1]);
  EXPECT_EQ(list.data(), reinterpret_cast<int* const*>(&list)) << "the element is held inside";
  list.push_back(&g_targets[2]);
  EXPECT_NE(list.data(), reinterpret_cast<int* const*>(&list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], &g_targets[1]);
  EXPECT_EQ(list[1], &g_targets[2]);
}
