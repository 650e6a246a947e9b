#ifndef HvStcFileConf_h
#define HvStcFileConf_h

#include <string>
#include <vector>

#include "HvStcAccessFilePara.h"

// The environment variable that names the global configuration file, and the identifier of
// the block naming the one file appended to it.
inline constexpr char HvStc_k_env[] = "HALVENOR_CONF";
inline constexpr char HvStc_k_include[] = "INCLUDE";

// The global configuration: the block text of the file named by "HALVENOR_CONF", followed
// directly by the file its first top-level "INCLUDE" block names. Where both hold a block of
// the same identifier, the main file's is found.
class HvStcFileConf : public HvStcAccessFilePara
{
public:
  // Reads the configuration. Never throws: a failure is reported and leaves IsBad() at 1.
  HvStcFileConf();
  ~HvStcFileConf() override = default;

  // The value of the first top-level block key, untrimmed.
  std::string GetValue(const std::string& key);
  // The value of the first block key at the top level of the value of the block block.
  std::string GetBlockValue(const std::string& block, const std::string& key);
  // In the table that GetBlockValue(block, key) holds, the field number column (from 1,
  // after the code) of the first line whose first field is code; empty when no line has
  // that code or the line is too short.
  std::string GetBlockTranscribing(const std::string& block, const std::string& key, const std::string& code,
                                   int column, char lineSeparator, char fieldSeparator);
  // In a table of lines of four non-empty fields, the fourth field of the first line whose
  // first three are key1, key2 and key3; empty when none is.
  std::string GetBlockTranscribingByKeys(const std::string& block, const std::string& key, const std::string& key1,
                                         const std::string& key2, const std::string& key3, char lineSeparator,
                                         char fieldSeparator);
  // Appends the fields at firstColumn and secondColumn (from 0) of every line of the table
  // to first and second.
  void GetBlockConversionLists(const std::string& block, const std::string& key, std::vector<std::string>& first,
                               std::vector<std::string>& second, int firstColumn, int secondColumn, char lineSeparator,
                               char fieldSeparator);
};

#endif
