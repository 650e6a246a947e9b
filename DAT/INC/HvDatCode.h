#ifndef HvDatCode_h
#define HvDatCode_h

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A parameter code (the type of a measure) held once per text for the whole process: every code
// of the same text refers to one shared entry, so a code costs four bytes (its text's number),
// copying it copies the number and two codes are equal exactly when their texts are. Each text
// has a small number of its own while codes refer to it, for tables indexed by code. An entry
// lives as long as a code refers to it. The empty text is the empty code, which holds no entry and
// has the number 0. One thread, like the rest of the data model.
class HvDatCode
{
public:
  // The shared entry of a text: made and dropped by this class only. Measures copy codes by the
  // million, so copying and reading stay inline here.
  struct Entry
  {
    std::string text;
    long uses;
  };

  HvDatCode() noexcept : number(0) {}
  // Finds the entry of the text, or adds it.
  explicit HvDatCode(std::string_view text);
  HvDatCode(const HvDatCode& other) noexcept : number(other.number) { Take(); }
  HvDatCode(HvDatCode&& other) noexcept : number(other.number) { other.number = 0; }
  HvDatCode& operator=(const HvDatCode& other) noexcept
  {
    // Taken first, so that assigning a code to itself keeps its entry alive.
    const std::uint32_t taken = other.number;
    if (taken != 0)
      ++EntryOf(taken).uses;
    Release();
    number = taken;
    return *this;
  }
  HvDatCode& operator=(HvDatCode&& other) noexcept
  {
    if (this != &other)
    {
      Release();
      number = other.number;
      other.number = 0;
    }
    return *this;
  }
  ~HvDatCode() { Release(); }

  const std::string& Text() const { return number != 0 ? EntryOf(number).text : EmptyText(); }
  bool IsEmpty() const { return number == 0; }
  // 0 for the empty code; from 1 up for the others, no two live texts sharing one. A number
  // freed with its text's last code is given to the next new text.
  int Number() const { return static_cast<int>(number); }

  bool operator==(const HvDatCode& other) const { return number == other.number; }
  bool operator!=(const HvDatCode& other) const { return number != other.number; }

private:
  // The entry of a live text's number: the table exists once a code has a number.
  static Entry& EntryOf(std::uint32_t live) { return *(*entries)[live]; }
  void Take() noexcept
  {
    if (number != 0)
      ++EntryOf(number).uses;
  }
  void Release() noexcept
  {
    if (number != 0 && --EntryOf(number).uses == 0)
      Drop(number);
    number = 0;
  }
  // Removes an entry that no code refers to any more.
  static void Drop(std::uint32_t unused) noexcept;
  static const std::string& EmptyText();

  // The entries by number (null where a number is free); made at the first code, never destroyed,
  // so that codes destroyed at the end of the process still find it.
  static inline std::vector<Entry*>* entries = nullptr;

  std::uint32_t number;
};

#endif
