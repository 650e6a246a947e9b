#ifndef HvTestReport_h
#define HvTestReport_h

#include <string>
#include <vector>

// The run report read back, for the tests and the fuzz targets alike (no test framework here).
namespace HvTest
{
struct ReportText
{
  // The elements inside the root, in document order: "name=value" for an element that holds a
  // value (its text as written, escapes and all), "name" for each opening and each closing tag of
  // one that holds elements.
  std::vector<std::string> elements;
  // The first way in which the text is not a well-formed report, with its byte offset; empty when
  // it is one.
  std::string problem;
};

// Reads a report: the XML declaration on a line of its own, then the root element
// "halvenor_function_report"; each element on a line of its own, indented by four blanks per
// enclosing element, holding either elements or a value (which may span lines), its name an XML
// name; nothing after the root. Stops at the first problem.
ReportText ParseReport(const std::string& text);
} // namespace HvTest

#endif
