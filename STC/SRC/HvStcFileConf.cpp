/*
 * Reads the configuration file named by an environment variable when constructed, adding the
 * contents of one included file if the main file names one, and then answers lookups: a top-level
 * value, a key inside a block, or a cell of a table stored as a block's value. Table lookups first
 * fetch the block text through GetBlockValue, then walk its lines with ForEachLine or split it
 * into fields. Each public method runs its body in k_unit.Guard under its own context message and
 * reports problems through k_unit.Fail. If construction fails, the object is marked bad rather
 * than left half-built.
 */
#include "HvStcFileConf.h"

#include <cstdlib>
#include <new>

#include "HvStcDirectory.h"
#include "HvStcErrorMsg.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcFileConf", "1.10");
constexpr int k_system = HvStc_k_systemFoundation;

// Calls each(line) for every line of table, a separator being added after its end; stops
// when each returns true.
template <class F>
void ForEachLine(const std::string& table, char lineSeparator, F&& each)
{
  // Adding a separator makes the last line end like the others, so find never returns npos inside
  // the loop. For example, "a;b" with ';' yields "a" then "b", and an empty table yields one empty
  // line.
  const std::string lines = table + lineSeparator;
  std::size_t start = 0;
  while (start < lines.size())
  {
    const std::size_t end = lines.find(lineSeparator, start);
    if (each(lines.substr(start, end - start)))
      return;
    start = end + 1;
  }
}
} // namespace

HvStcFileConf::HvStcFileConf()
{
  // When the body fails, Catch gives false, and the object is then flagged with SetBad instead of
  // the failure leaving the constructor.
  const bool read = k_unit.Catch(k_system, __LINE__, HvStcErrorMsg::k_readConfigurationFailed, [&] {
    const char* path = std::getenv(HvStc_k_env);
    // No configuration named: the context message alone tells it.
    if (path == nullptr)
      throw HvStc_e_errorRaised;
    // Built before anything can report a failure of the process: running out of memory while
    // reading is this object's failure.
    try
    {
      SetByFile(path);
      std::string include;
      // A nonzero result means the include key was found; a configuration without one reads only
      // the main file.
      if (FindBloc(HvStc_k_include, include) != 0)
      {
        // The value is the path exactly as written, blanks included.
        if (HvStcDirectory::Exists(include) == 0)
          k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_includedFileNotFound, include);
        // The included file is added after the main file has been set, never instead of it.
        AddByFile(include);
      }
    }
    catch (const std::bad_alloc&)
    {
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_configurationOutOfMemory);
    }
  });
  if (!read)
    SetBad();
}

std::string HvStcFileConf::GetValue(const std::string& key)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_getValueFailed, [&] {
    std::string value;
    if (FindBloc(key, value) == 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_identifierNotFound, key);
    return value;
  });
}

std::string HvStcFileConf::GetBlockValue(const std::string& block, const std::string& key)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_getBlockValueFailed, [&] {
    std::string blockText;
    if (FindBloc(block, blockText) == 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_identifierNotFound, block);
    std::string value;
    if (FindInValue(blockText, key, value) == 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_identifierNotFound, key);
    return value;
  });
}

std::string HvStcFileConf::GetBlockTranscribing(const std::string& block, const std::string& key,
                                                const std::string& code, int column, char lineSeparator,
                                                char fieldSeparator)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_getTableCellFailed, [&] {
    // Columns count from 1, the code itself being column 0, so zero or a negative column is
    // reported before any line is read.
    if (column < 1)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_columnBelowOne, HvStcTools_ToString(column));
    std::string result;
    // The first line whose code matches ends the search. When no line matches, the result stays
    // empty and this is not treated as a failure.
    ForEachLine(GetBlockValue(block, key), lineSeparator, [&](const std::string& line) {
      const std::size_t codeEnd = line.find(fieldSeparator);
      // A line without fields has no code.
      if (codeEnd == std::string::npos || line.compare(0, codeEnd, code) != 0)
        return false;
      // Field 1 follows the code; empty fields count.
      std::size_t start = codeEnd + 1;
      // Each pass skips one field. For "X;a;b;c" with code "X" and column 2, start moves from 2 to
      // 4, and the cell read is "b". A matching line with too few fields ends the search with an
      // empty result.
      for (int field = 1; field < column; ++field)
      {
        start = line.find(fieldSeparator, start);
        if (start == std::string::npos)
          return true;
        ++start;
      }
      // When the cell is the last field, find returns npos and substr takes the rest of the line.
      result = line.substr(start, line.find(fieldSeparator, start) - start);
      return true;
    });
    return result;
  });
}

std::string HvStcFileConf::GetBlockTranscribingByKeys(const std::string& block, const std::string& key,
                                                      const std::string& key1, const std::string& key2,
                                                      const std::string& key3, char lineSeparator, char fieldSeparator)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_getTableCellByKeysFailed, [&] {
    std::string result;
    std::vector<std::string> fields;
    ForEachLine(GetBlockValue(block, key), lineSeparator, [&](const std::string& line) {
      HvStcTools_Split(line, fieldSeparator, fields, 1); // no-mutate: any value but 0 skips empty fields
      // Each line read before the match must split into exactly four non-empty fields; lines after
      // the match are never checked.
      if (fields.size() != 4)
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_tableLineNotFourFields, line);
      if (fields[0] != key1 || fields[1] != key2 || fields[2] != key3)
        return false;
      result = fields[3];
      return true;
    });
    return result;
  });
}

void HvStcFileConf::GetBlockConversionLists(const std::string& block, const std::string& key,
                                            std::vector<std::string>& first, std::vector<std::string>& second,
                                            int firstColumn, int secondColumn, char lineSeparator, char fieldSeparator)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_getConversionListsFailed, [&] {
    std::vector<std::string> lines;
    // A last argument of 0 keeps empty fields, so the column numbers here are field positions from
    // 0, counting empty fields too.
    HvStcTools_Split(GetBlockValue(block, key), lineSeparator, lines, 0);
    std::vector<std::string> firsts;
    std::vector<std::string> seconds;
    std::vector<std::string> fields;
    for (const std::string& line : lines)
    {
      HvStcTools_Split(line, fieldSeparator, fields, 0);
      // A column that the line does not have is reported, never read out of range.
      if (firstColumn < 0 || secondColumn < 0 || static_cast<std::size_t>(firstColumn) >= fields.size() ||
          static_cast<std::size_t>(secondColumn) >= fields.size())
        k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_tableLineTooShort, line);
      firsts.push_back(fields[static_cast<std::size_t>(firstColumn)]);
      seconds.push_back(fields[static_cast<std::size_t>(secondColumn)]);
    }
    // Appended only when every line had both columns.
    first.insert(first.end(), firsts.begin(), firsts.end());
    second.insert(second.end(), seconds.begin(), seconds.end());
  });
}
