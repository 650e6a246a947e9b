#ifndef HvDatList_h
#define HvDatList_h

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "HvDatPool.h"

// The list behind a record's measures and a profile's records: the operations of std::vector
// that the data model uses, in sixteen bytes instead of twenty-four, its elements in a block of
// the data model's pool. A list of one small plain element (a record pointer: most profiles of a
// time series hold one record) keeps it inside the list itself, without a block. It grows by
// half its size, not by twice: the lists of a reading stay as large as they end. Iterators are
// pointers; adding an element may move all of them, as in a vector.
template <class T>
class HvDatList
{
  static constexpr bool k_holdsOne =
      std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(T*) && alignof(T) <= alignof(T*);

public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  HvDatList() noexcept : place{nullptr}, count(0), room(k_holdsOne ? 1 : 0) {}
  HvDatList(const HvDatList& other) : HvDatList()
  {
    reserve(other.count);
    for (const T& element : other)
      push_back(element);
  }
  HvDatList(HvDatList&& other) noexcept : HvDatList() { swap(other); }
  HvDatList& operator=(const HvDatList& other)
  {
    if (this != &other)
    {
      HvDatList copy(other);
      swap(copy);
    }
    return *this;
  }
  HvDatList& operator=(HvDatList&& other) noexcept
  {
    if (this != &other)
    {
      HvDatList taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  ~HvDatList()
  {
    clear();
    if (!Inside())
      HvDatPoolAllocator<T>().deallocate(place.block, room);
  }

  void swap(HvDatList& other) noexcept
  {
    // The element held inside is a plain copy of bytes: swapping the members moves it too.
    std::swap(place, other.place);
    std::swap(count, other.count);
    std::swap(room, other.room);
  }

  size_type size() const noexcept { return count; }
  bool empty() const noexcept { return count == 0; }
  size_type capacity() const noexcept { return room; }
  T* data() noexcept { return const_cast<T*>(static_cast<const HvDatList*>(this)->data()); }
  const T* data() const noexcept
  {
    if constexpr (k_holdsOne)
      if (room == 1)
        return &place.one;
    return place.block;
  }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + count; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + count; }
  T& operator[](size_type index) { return data()[index]; }
  const T& operator[](size_type index) const { return data()[index]; }
  T& back() { return data()[count - 1]; }
  const T& back() const { return data()[count - 1]; }

  void reserve(size_type wanted)
  {
    if (wanted > room)
      Move(wanted);
  }
  void clear() noexcept
  {
    std::destroy(begin(), end());
    count = 0;
  }
  void push_back(const T& element)
  {
    if (count < room)
    {
      new (End()) T(element);
      ++count;
      return;
    }
    // The element may stand in this list: copied before the list moves.
    T copy(element);
    Move(room + std::max<std::uint32_t>(room / 2, 1));
    new (End()) T(std::move(copy));
    ++count;
  }
  iterator insert(const_iterator place, const T& element)
  {
    const difference_type index = place - begin();
    push_back(element);
    std::rotate(begin() + index, end() - 1, end());
    return begin() + index;
  }
  iterator erase(const_iterator place)
  {
    const difference_type index = place - begin();
    std::move(begin() + index + 1, end(), begin() + index);
    std::destroy_at(end() - 1);
    --count;
    return begin() + index;
  }

private:
  bool Inside() const noexcept { return k_holdsOne && room == 1; }
  T* End() noexcept { return data() + count; }
  // Moves the elements to a block of that many places.
  void Move(size_type places)
  {
    if (places > std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("HvDatList");
    T* const moved = HvDatPoolAllocator<T>().allocate(places);
    std::uninitialized_move(begin(), end(), moved);
    std::destroy(begin(), end());
    if (!Inside())
      HvDatPoolAllocator<T>().deallocate(place.block, room);
    place.block = moved;
    room = static_cast<std::uint32_t>(places);
  }

  // The block of the elements; the element itself while a plain one is held inside.
  union Place
  {
    T* block;
    std::conditional_t<k_holdsOne, T, char> one;
  };
  Place place;
  std::uint32_t count;
  std::uint32_t room;
};

#endif
