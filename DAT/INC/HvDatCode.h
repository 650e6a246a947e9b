#ifndef HvDatCode_h
#define HvDatCode_h

#include <string>
#include <string_view>

// A parameter code (the type of a measure) held once per text for the whole process: every code
// of the same text refers to one shared entry, so a code costs one pointer, copying it copies the
// pointer and two codes are equal exactly when their texts are. Each text also has a small number
// of its own while codes refer to it, for tables indexed by code. An entry lives as long as a code
// refers to it. The empty text is the empty code, which holds no entry and has the number 0.
// One thread, like the rest of the data model.
class HvDatCode
{
public:
  // The shared entry of a text: made and dropped by this class only. Measures copy codes by the
  // million, so copying and reading stay inline here.
  struct Entry
  {
    std::string text;
    int number;
    long uses;
  };

  HvDatCode() noexcept : entry(nullptr) {}
  // Finds the entry of the text, or adds it.
  explicit HvDatCode(std::string_view text);
  HvDatCode(const HvDatCode& other) noexcept : entry(other.entry) { Take(); }
  HvDatCode(HvDatCode&& other) noexcept : entry(other.entry) { other.entry = nullptr; }
  HvDatCode& operator=(const HvDatCode& other) noexcept
  {
    // Taken first, so that assigning a code to itself keeps its entry alive.
    Entry* const taken = other.entry;
    if (taken != nullptr)
      ++taken->uses;
    Release();
    entry = taken;
    return *this;
  }
  HvDatCode& operator=(HvDatCode&& other) noexcept
  {
    if (this != &other)
    {
      Release();
      entry = other.entry;
      other.entry = nullptr;
    }
    return *this;
  }
  ~HvDatCode() { Release(); }

  const std::string& Text() const { return entry != nullptr ? entry->text : EmptyText(); }
  bool IsEmpty() const { return entry == nullptr; }
  // 0 for the empty code; from 1 up for the others, no two live texts sharing one. A number
  // freed with its text's last code is given to the next new text.
  int Number() const { return entry != nullptr ? entry->number : 0; }

  bool operator==(const HvDatCode& other) const { return entry == other.entry; }
  bool operator!=(const HvDatCode& other) const { return entry != other.entry; }

private:
  void Take() noexcept
  {
    if (entry != nullptr)
      ++entry->uses;
  }
  void Release() noexcept
  {
    if (entry != nullptr && --entry->uses == 0)
      Drop(entry);
    entry = nullptr;
  }
  // Removes an entry that no code refers to any more.
  static void Drop(Entry* unused) noexcept;
  static const std::string& EmptyText();

  Entry* entry;
};

#endif
