#ifndef HvStcDirectory_h
#define HvStcDirectory_h

#include <string>
#include <vector>

// Static operations on paths: directory and name parts, existence, a whole-text regular
// expression match, and a scan of one directory with a file-name pattern.
class HvStcDirectory
{
public:
  // The part before the last "/"; "." when there is none ("/c.txt" gives the empty text).
  static std::string GetPath(const std::string& path);
  // The part after the last "/"; the whole path when there is none.
  static std::string GetName(const std::string& path);
  // 1 when stat succeeds on path, else 0.
  static int Exists(const std::string& path);
  // 1 when the POSIX extended regular expression matches the whole text, 0 when not, -1
  // (without a message) when the pattern does not compile.
  static int Match(const std::string& text, const std::string& pattern, int caseSensitive);
  // Appends to paths (not emptied first) a new "directory/name" for each entry of the
  // directory of pathPattern whose name matches its last part, a pattern with "*" and "?".
  // Names that begin with "." are never returned. The caller owns the appended texts.
  static void Scan(const std::string& pathPattern, std::vector<std::string*>& paths);
};

#endif
