#include "HvStcDirectory.h"

#include <dirent.h>
#include <regex.h>
#include <sys/stat.h>

#include <memory>

namespace
{
constexpr char k_slash = '/';

// A file-name pattern as an extended regular expression: "?" is any one character but a
// slash or a backslash, "*" any run of them, the other special characters of an expression
// stand for themselves; "|" and the backslash keep their meaning in the expression.
std::string PatternToExpression(const std::string& filePattern)
{
  static const std::string k_escaped = "$()+.[]^{}";
  std::string expression;
  for (char c : filePattern)
  {
    if (c == '?')
      expression += "[^\\/]";
    else if (c == '*')
      expression += "[^\\/]*";
    else
    {
      if (k_escaped.find(c) != std::string::npos)
        expression += '\\';
      expression += c;
    }
  }
  return expression;
}

// A compiled expression, freed when it goes out of scope.
class Expression
{
public:
  Expression(const std::string& pattern, int caseSensitive)
      : compiled(regcomp(&expression, pattern.c_str(), REG_EXTENDED | (caseSensitive == 0 ? REG_ICASE : 0)) == 0)
  {
  }
  ~Expression()
  {
    if (compiled)
      regfree(&expression);
  }
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  bool IsCompiled() const { return compiled; }
  // One search; true when the match found covers the whole text.
  bool MatchesWhole(const std::string& text) const
  {
    regmatch_t match{};
    return regexec(&expression, text.c_str(), 1, &match, 0) == 0 && match.rm_so == 0 &&
           static_cast<std::size_t>(match.rm_eo) == text.size();
  }

private:
  regex_t expression;
  bool compiled;
};
} // namespace

std::string HvStcDirectory::GetPath(const std::string& path)
{
  const std::size_t slash = path.rfind(k_slash);
  // No directory part: the current directory.
  if (slash == std::string::npos)
    return ".";
  return path.substr(0, slash);
}

std::string HvStcDirectory::GetName(const std::string& path)
{
  const std::size_t slash = path.rfind(k_slash);
  if (slash == std::string::npos)
    return path;
  return path.substr(slash + 1);
}

int HvStcDirectory::Exists(const std::string& path)
{
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? 1 : 0;
}

int HvStcDirectory::Match(const std::string& text, const std::string& pattern, int caseSensitive)
{
  const Expression expression(pattern, caseSensitive);
  if (!expression.IsCompiled())
    return -1;
  return expression.MatchesWhole(text) ? 1 : 0;
}

void HvStcDirectory::Scan(const std::string& pathPattern, std::vector<std::string*>& paths)
{
  const std::string directory = GetPath(pathPattern);
  std::vector<std::string> names;
  // A directory that cannot be opened simply holds no names.
  if (DIR* stream = opendir(directory.c_str()))
  {
    while (const dirent* entry = readdir(stream))
      names.emplace_back(entry->d_name);
    closedir(stream);
  }

  const Expression expression(PatternToExpression(GetName(pathPattern)), 1);
  // A pattern whose expression does not compile matches nothing.
  if (!expression.IsCompiled())
    return;
  for (const std::string& name : names)
  {
    // Hidden entries, "." and ".." included, are never returned.
    if (name.empty() || name[0] == '.')
      continue;
    if (expression.MatchesWhole(name))
    {
      auto path = std::make_unique<std::string>(directory + k_slash + name);
      paths.push_back(path.get());
      path.release();
    }
  }
}
