#ifndef HvDfaTestNcDump_h
#define HvDfaTestNcDump_h

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "HvDfaNetCdfFile.h"
#include "HvTestSupport.h"

// What ncdump shows of a NetCDF file, for the tests of the NetCDF files.
namespace HvTest
{
// Tests of NetCDF files: fresh services and the layer's default error mode before and after.
class NetCdfTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ResetServices();
    HvDfaNetCdfFile::ResetErrorMode();
  }
  void TearDown() override
  {
    ResetServices();
    HvDfaNetCdfFile::ResetErrorMode();
  }
};

// The output of ncdump with the given options.
inline std::string NcDump(const std::string& options, const std::string& path)
{
  const std::string command = "ncdump " + options + " '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while (pipe != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    output.append(buffer.data(), n);
  return output;
}

// The values of one variable as ncdump writes them, on one line: "1.5, _, 2".
inline std::string NcDumpData(const std::string& path, const std::string& var)
{
  const std::string dump = NcDump("-v " + var, path);
  const std::string head = "\n " + var + " =";
  const size_t begin = dump.find(head, dump.find("\ndata:"));
  if (begin == std::string::npos)
    return "no data for " + var + " in:\n" + dump;
  const size_t end = dump.find(" ;\n", begin);
  std::istringstream lines(dump.substr(begin + head.size(), end - begin - head.size()));
  std::string line;
  std::string values;
  while (std::getline(lines, line))
  {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
      continue;
    values += (values.empty() ? "" : " ") + line.substr(first);
  }
  return values;
}
} // namespace HvTest

#endif
