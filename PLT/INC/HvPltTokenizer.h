#ifndef HvPltTokenizer_h
#define HvPltTokenizer_h

#include <string>
#include <string_view>

// Splits a text into words separated by runs of blanks, tabs and line feeds.
class HvPltTokenizer
{
public:
  explicit HvPltTokenizer(std::string_view text) : text(text), position(0) {}
  virtual ~HvPltTokenizer() = default;

  // The next word, or an empty view when there is none left.
  std::string_view Next();

private:
  std::string_view text;
  std::size_t position;
};

#endif
