#ifndef HvCcoTestSupport_h
#define HvCcoTestSupport_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HvCcoCartoLib.h"
#include "HvStcError.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace HvCcoTest
{
// Tests that look at the messages sent: catalogues ready, nothing reported yet.
class ServicesTest : public ::testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
};

using Codes = std::vector<std::string>;

// Any int as an ellipsoid kind, in or out of the table.
inline TLX_CCO_e_ELLIPSOID Kind(int value) { return static_cast<TLX_CCO_e_ELLIPSOID>(value); }

// The messages that the error service printed on the error stream, in order, each as its
// system and number ("00700107") followed by " @ " and its location text.
inline std::vector<std::string> Messages(const std::string& err) { return HvTest::Chain(err); }

// Runs body, which must throw HvStc_e_Error (else the test fails), and returns the messages it
// sent.
template <class F>
std::vector<std::string> FailureMessages(F&& body)
{
  return Messages(HvTest::Failure(body).err);
}

// The same, system and number only.
template <class F>
std::vector<std::string> FailureCodes(F&& body)
{
  std::vector<std::string> codes;
  for (const std::string& message : FailureMessages(body))
    codes.push_back(message.substr(0, 8));
  return codes;
}
} // namespace HvCcoTest

#endif
