#ifndef HvTestMessages_h
#define HvTestMessages_h

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HvStcError.h"
#include "HvTestSupport.h"

// Message numbers as the error service writes them ("SSSNNNNN text", system and number)
// while no log file is set: on the error stream.
namespace HvTest
{
inline std::vector<int> MessageNumbers(const std::string& stream, std::vector<std::string>* lines = nullptr)
{
  std::vector<int> numbers;
  std::istringstream in(stream);
  std::string line;
  while (std::getline(in, line))
  {
    if (line.size() < 9 || line[8] != ' ' || line.find_first_not_of("0123456789") != 8)
      continue;
    numbers.push_back(std::atoi(line.substr(3, 5).c_str()));
    if (lines != nullptr)
      lines->push_back(line.substr(9));
  }
  return numbers;
}

// The messages on a stream, in order, each as its system and number ("00401003"), " @ " and
// its location text (the line before it in the block), so that chains compare whole.
inline std::vector<std::string> Chain(const std::string& stream)
{
  std::vector<std::string> chain;
  std::istringstream in(stream);
  std::string line;
  std::string location;
  while (std::getline(in, line))
  {
    if (line.size() > 8 && line[8] == ' ' && line.find_first_not_of("0123456789") == 8)
      chain.push_back(line.substr(0, 8) + " @ " + location);
    else
      location = line;
  }
  return chain;
}

inline bool EndsWith(const std::string& text, const std::string& tail)
{
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs body and tells whether it failed with the error exception; output takes what it wrote.
inline bool ThrowsError(const std::function<void()>& body, Output& output)
{
  bool thrown = false;
  output = Capture([&] {
    try
    {
      body();
    }
    catch (HvStc_e_Error)
    {
      thrown = true;
    }
  });
  return thrown;
}

// Runs body, which must fail with the error exception, and returns what it wrote; a body that
// does not fail fails the test. Every helper that expects a failure goes through here.
inline Output Failure(const std::function<void()>& body)
{
  Output output;
  EXPECT_TRUE(ThrowsError(body, output)) << "no error exception";
  return output;
}

// Runs body, which must fail with the error exception, and returns the numbers of the messages
// it sent, innermost first; texts (catalogue text followed by the complement) go to *texts.
inline std::vector<int> FailureMessages(const std::function<void()>& body, std::vector<std::string>* texts = nullptr)
{
  return MessageNumbers(Failure(body).err, texts);
}
} // namespace HvTest

#endif
