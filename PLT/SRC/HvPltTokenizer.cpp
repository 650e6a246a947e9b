/*
 * Each Next call resumes where the previous word ended. Once no word is left, position sits at the
 * end and every later call returns empty.
 */
#include "HvPltTokenizer.h"

namespace
{
constexpr std::string_view k_separators(" \t\n");
}

std::string_view HvPltTokenizer::Next()
{
  const std::size_t start = text.find_first_not_of(k_separators, position);
  if (start == std::string_view::npos)
  {
    position = text.size();
    return std::string_view();
  }
  std::size_t end = text.find_first_of(k_separators, start);
  if (end == std::string_view::npos)
    end = text.size();
  position = end;
  return text.substr(start, end - start);
}
