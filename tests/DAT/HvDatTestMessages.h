#ifndef HvDatTestMessages_h
#define HvDatTestMessages_h

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HvStcError.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

// The failures of the data model, checked message by message: besides its number, each message
// must carry the system of its sender and a location text naming the sending unit and its
// version, followed by the line of the statement (or the unit's fixed stamp).
namespace HvDatTest
{
struct Sender
{
  int system;
  int first; // the numbers the unit sends, first to last
  int last;
  const char* name;
  const char* version;
  const char* stamp; // in place of the line, or nullptr
};

inline const std::vector<Sender>& Senders()
{
  static const std::vector<Sender> senders = {
      {3, 1000, 1006, "HvDatTechDataList", "1.3", nullptr},
      {3, 1100, 1105, "HvDatPhysicalParameterList", "1.2", nullptr},
      {3, 4500, 4539, "HvDatRecord", "1.23", nullptr},
      {3, 4600, 4625, "HvDatProfile", "1.24", nullptr},
      {3, 4701, 4706, "HvDatAttributeList", "1.2", nullptr},
      {3, 4901, 4908, "HvDatPlatform", "1.2", nullptr},
      {3, 5601, 5602, "HvDatPosition", "1.14", "09/11/13"},
      {4, 1200, 1201, "HvStcTools", "1.17", "08/10/24"}, // the sort tool under the profile's sorts
  };
  return senders;
}

// Checks one message ("SSSNNNNN text") against its location line; returns its number.
inline int CheckedNumber(const std::string& location, const std::string& line)
{
  const int system = std::atoi(line.substr(0, 3).c_str());
  const int number = std::atoi(line.substr(3, 5).c_str());
  for (const Sender& sender : Senders())
  {
    if (system != sender.system || number < sender.first || number > sender.last)
      continue;
    const std::string unit = std::string(sender.name) + " " + sender.version + " ";
    const std::string tail = location.compare(0, unit.size(), unit) == 0 ? location.substr(unit.size()) : "";
    const bool numbered = !tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos;
    const bool placed = sender.stamp != nullptr ? tail == sender.stamp : numbered;
    EXPECT_TRUE(placed) << "message " << line.substr(0, 8) << " comes from \"" << location << "\", not from " << unit
                        << (sender.stamp != nullptr ? sender.stamp : "<line>");
    return number;
  }
  ADD_FAILURE() << "no data-model unit sends " << line.substr(0, 8) << " (location \"" << location << "\")";
  return number;
}

// Runs body, which must fail with the error exception, and returns the numbers of the messages
// it sent, innermost first, each checked for its system and location; texts (catalogue text
// followed by the complement) go to *texts.
inline std::vector<int> FailureMessages(const std::function<void()>& body, std::vector<std::string>* texts = nullptr)
{
  const HvTest::Output output = HvTest::Failure(body);
  std::vector<int> numbers;
  std::istringstream in(output.err);
  std::string line;
  std::string location;
  while (std::getline(in, line))
  {
    if (line.size() < 9 || line[8] != ' ' || line.find_first_not_of("0123456789") != 8)
    {
      location = line;
      continue;
    }
    numbers.push_back(CheckedNumber(location, line));
    if (texts != nullptr)
      texts->push_back(line.substr(9));
  }
  return numbers;
}
} // namespace HvDatTest

#endif
