#include "HvTestReport.h"

#include <cstddef>

namespace
{
const std::string k_declaration = "<?xml version=\"1.0\"?>\n";
const std::string k_root = "halvenor_function_report";

// An XML name as the report writes them: a letter or underscore, then letters, digits, _ . -
// (checked by hand: a regular expression of the library recurses once per character).
bool IsName(const std::string& name)
{
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0]))
    return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-')
      return false;
  return true;
}
} // namespace

HvTest::ReportText HvTest::ParseReport(const std::string& text)
{
  ReportText report;
  std::size_t at = 0; // no-mutate: the offset only tells where, in a problem's text
  const auto fail = [&](const std::string& what) {
    report.problem = what + " (byte " + std::to_string(at) + ")";
    return report;
  };
  if (text.compare(0, k_declaration.size(), k_declaration) != 0)
    return fail("no XML declaration on the first line");
  at = k_declaration.size();
  std::vector<std::string> open;
  do
  {
    const std::size_t lineStart = at;
    while (at < text.size() && text[at] == ' ')
      ++at;
    const std::size_t indent = at - lineStart;
    if (at >= text.size())
      return fail("the text ends inside the root");
    const std::size_t end = text.find('>', at);
    if (text[at] != '<' || end == std::string::npos)
      return fail("a line that is not an element");
    const bool closing = text.compare(at, 2, "</") == 0;
    const std::string name = text.substr(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
    if (!IsName(name))
      // no-mutate below: a length that only keeps the problem's text short
      return fail("an element name that is no XML name: " + name.substr(0, 80)); // no-mutate: see above
    if (closing)
    {
      if (open.empty() || open.back() != name)
        return fail("element closed out of order: " + name);
      open.pop_back();
      if (indent != 4 * open.size())
        return fail("closing tag indented by " + std::to_string(indent) + " blanks: " + name);
      if (!open.empty())
        report.elements.push_back(name);
      at = end + 1;
    }
    else
    {
      if (indent != 4 * open.size())
        return fail("element indented by " + std::to_string(indent) + " blanks: " + name);
      if (open.empty() && name != k_root)
        return fail("a root element other than " + k_root + ": " + name);
      const std::string close = "</" + name + ">";
      // no-mutate below: the character before the '>' ends the name, never a '<'
      const std::size_t next = text.find('<', end + 1); // no-mutate: see above
      if (next == std::string::npos)
        return fail("element without its closing tag: " + name);
      const std::string content = text.substr(end + 1, next - end - 1);
      if (!open.empty() && text.compare(next, close.size(), close) == 0)
      {
        // A value: character data right up to its own closing tag.
        report.elements.push_back(name + "=" + content);
        at = next + close.size();
      }
      else if (!content.empty() && content[0] == '\n' && content.find_first_not_of(' ', 1) == std::string::npos)
      {
        // Elements follow, each on a line of its own.
        if (!open.empty())
          report.elements.push_back(name);
        open.push_back(name);
        at = end + 2;
        continue;
      }
      else
      {
        return fail("element with both text and elements, or a root with a value: " + name);
      }
    }
    if (at >= text.size() || text[at] != '\n')
      return fail("an element that does not end its line");
    ++at;
  } while (!open.empty());
  if (at != text.size())
    return fail("text after the root");
  return report;
}
