#include "HvStcAccessFilePara.h"

#include <algorithm>
#include <deque>
#include <string_view>

#include "HvPltTokenizer.h"
#include "HvStcErrorMsg.h"
#include "HvStcFile.h"
#include "HvStcSignal.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcAccessFilePara", "1.6");
constexpr int k_system = HvStc_k_systemFoundation;
} // namespace

HvStcAccessFilePara::HvStcAccessFilePara()
    // no-mutate below: reset by each load
    : bad(1), nextPos(0), valueStart(0), identStart(0), valueEnd(0), valueLength(0), // no-mutate: see above
      blockValue(false),                                                             // no-mutate: see above
      parts{Part{0, std::string(), 1}}, countedTo(0), countedLines(0)
{
}

void HvStcAccessFilePara::ResetPositions()
{
  nextPos = 0;
  valueStart = 0;
  identStart = 0;
  valueEnd = 0; // no-mutate: read only after a found block set it
  valueLength = 0;
  ForgetLineCount();
}

void HvStcAccessFilePara::ForgetLineCount() const
{
  countedTo = 0;
  countedLines = 0;
}

void HvStcAccessFilePara::SetByFile(const std::string& file)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readParameterFileFailed, [&] {
    if (bad == 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_parameterTextAlreadySet);
    fileName = file;
    std::string content;
    HvStcFile::FileToString(file, content);
    text.swap(content);
    parts.assign(1, Part{0, file, 1});
    ResetPositions();
    bad = 0;
  });
}

void HvStcAccessFilePara::SetByString(const std::string& value)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_setParameterTextFailed, [&] {
    if (bad == 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_parameterTextAlreadySet);
    text = value;
    fileName.clear();
    parts.assign(1, Part{0, std::string(), 1});
    ResetPositions();
    bad = 0;
  });
}

void HvStcAccessFilePara::SetByBlockValue(const std::string& value, int line, const std::string& source)
{
  SetByString(value);
  blockValue = true;
  parts.assign(1, Part{0, source, line});
}

void HvStcAccessFilePara::SetSourceName(const std::string& name) { parts.front().name = name; }

void HvStcAccessFilePara::AddByFile(const std::string& file)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_addParameterFileFailed, file, [&] {
    std::string content;
    HvStcFile::FileToString(file, content);
    // Its lines are counted from its own first one, and the messages name it.
    parts.push_back(Part{text.size(), file, 1});
    text += content;
    ResetPositions();
    bad = 0;
  });
}

int HvStcAccessFilePara::First(std::string& ident, std::string& value)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readFirstBlockFailed, [&] {
    GetIdent(0, ident, value);
    return ident.empty() ? 0 : 1;
  });
}

int HvStcAccessFilePara::Next(std::string& ident, std::string& value)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readNextBlockFailed, [&] {
    GetIdent(nextPos, ident, value);
    return ident.empty() ? 0 : 1;
  });
}

void HvStcAccessFilePara::GetIdent(std::size_t start, std::string& ident, std::string& value)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readBlockFailed, [&] {
    ident.clear();
    value.clear();
    std::size_t pos = start;
    if (pos >= text.size())
      return;
    PassComment(pos);
    if (pos >= text.size())
      return;
    const std::size_t brace = FindOpenBrace(pos);
    if (brace == k_noEnd)
      return;

    // The identifier is the last word before the brace; earlier words are ignored.
    HvPltTokenizer words(std::string_view(text).substr(pos, brace - pos));
    std::string_view last;
    for (std::string_view word = words.Next(); !word.empty(); word = words.Next())
      last = word;
    // A block that nothing names would be lost with everything after it: it is an error.
    if (last.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_blockWithoutIdentifier, Where(brace));
    identStart = static_cast<std::size_t>(last.data() - text.data());

    valueStart = brace + 1;
    FindEndBloc(valueStart);
    if (valueEnd == k_noEnd)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_blockNotClosed, Where(brace));
    nextPos = valueEnd + 2;
    valueLength = valueEnd + 1 - valueStart;
    ident.assign(last);
    value = text.substr(valueStart, valueLength);
  });
}

void HvStcAccessFilePara::PassComment(std::size_t& pos)
{
  const auto skipLineFeeds = [&] {
    while (pos < text.size() && text[pos] == HvStc_k_endLine)
      ++pos;
  };
  skipLineFeeds();
  while (pos < text.size() && text[pos] == HvStc_k_startComment)
  {
    const std::size_t endLine = text.find(HvStc_k_endLine, pos);
    // A comment on the last line runs to the end of the text.
    pos = endLine == std::string::npos ? text.size() : endLine + 1;
    skipLineFeeds();
  }
}

void HvStcAccessFilePara::FindEndBloc(std::size_t start)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_findBlockEndFailed, [&] {
    valueEnd = k_noEnd;
    int depth = 1;
    std::size_t pos = start;
    while (pos < text.size())
    {
      const char c = text[pos];
      if (c == HvStc_k_textField)
      {
        // Braces between double quotes do not count.
        pos = PassText(pos);
        continue;
      }
      if (c == HvStc_k_openBloc)
        ++depth;
      else if (c == HvStc_k_closeBloc && --depth == 0)
      {
        valueEnd = pos - 1;
        return;
      }
      ++pos;
    }
  });
}

std::size_t HvStcAccessFilePara::PassText(std::size_t pos) const
{
  const std::size_t closing = text.find(HvStc_k_textField, pos + 1);
  if (closing == std::string::npos)
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_blockNotClosed, Where(pos));
  return closing + 1;
}

std::size_t HvStcAccessFilePara::FindOpenBrace(std::size_t pos) const
{
  // Between blocks of a whole text, double quotes are ordinary characters.
  if (!blockValue)
  {
    const std::size_t brace = text.find(HvStc_k_openBloc, pos);
    return brace == std::string::npos ? k_noEnd : brace;
  }
  // In a block's value, quoted text was passed over when the value's end was found, so a
  // brace between quotes is part of the text and opens no block.
  while (pos < text.size())
  {
    if (text[pos] == HvStc_k_openBloc)
      return pos;
    pos = text[pos] == HvStc_k_textField ? PassText(pos) : pos + 1;
  }
  return k_noEnd;
}

const HvStcAccessFilePara::Part& HvStcAccessFilePara::PartAt(std::size_t pos) const
{
  // The last part that starts at pos or before: an empty file added holds no character.
  const auto after = std::upper_bound(parts.begin(), parts.end(), pos,
                                      [](std::size_t at, const Part& part) { return at < part.start; });
  return *std::prev(after);
}

void HvStcAccessFilePara::MoveParts(std::size_t at, std::size_t removed, std::size_t inserted)
{
  // A part that starts at the change keeps what is inserted there; one that started in the
  // removed characters starts where they were.
  for (Part& part : parts)
    if (part.start > at)
      part.start = (part.start < at + removed ? at : part.start - removed) + inserted;
  ForgetLineCount();
}

int HvStcAccessFilePara::LineAt(std::size_t pos) const
{
  const Part& part = PartAt(pos);
  if (pos < countedTo || countedTo < part.start)
  {
    countedTo = part.start;
    countedLines = 0;
  }
  countedLines += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(countedTo),
                                              text.begin() + static_cast<std::ptrdiff_t>(pos), HvStc_k_endLine));
  countedTo = pos;
  return part.firstLine + countedLines;
}

int HvStcAccessFilePara::ValueLine() const { return LineAt(valueStart); }

std::string HvStcAccessFilePara::Where(std::size_t pos) const
{
  const std::string line = "line " + HvStcTools_ToString(LineAt(pos));
  const std::string& file = PartAt(pos).name;
  return file.empty() ? line : file + ", " + line;
}

bool HvStcAccessFilePara::OnCommentLine(std::size_t pos) const
{
  // The text of a value starts on its line: its own start counts as a line start.
  const std::size_t lineFeed = pos == 0 ? std::string::npos : text.rfind(HvStc_k_endLine, pos - 1);
  const std::size_t lineStart = lineFeed == std::string::npos ? 0 : lineFeed + 1;
  // The blanks that may stand before the comment mark: those between words, but the line feed.
  const std::size_t first = text.find_first_not_of(" \t\r", lineStart);
  return first != std::string::npos && text[first] == HvStc_k_startComment;
}

void HvStcAccessFilePara::NoteIgnoredWords(std::size_t from, std::size_t to, std::vector<HvStcIgnoredWord>& ignored)
{
  PassComment(from);
  // A carriage return ends a line as well: it is never a word, nor part of one.
  constexpr char separators[] = " \t\n\r";
  while (from < to)
  {
    const std::size_t start = text.find_first_not_of(separators, from);
    if (start >= to)
      return;
    const std::size_t end = std::min(text.find_first_of(separators, start), to);
    if (!OnCommentLine(start))
      ignored.push_back(HvStcIgnoredWord{text.substr(start, end - start), LineAt(start)});
    from = end;
  }
}

int HvStcAccessFilePara::FindInValue(const std::string& blockText, const std::string& ident, std::string& value) const
{
  HvStcAccessFilePara inner;
  inner.SetByBlockValue(blockText, ValueLine(), PartAt(valueStart).name);
  return inner.FindBloc(ident, value);
}

int HvStcAccessFilePara::FindBloc(const std::string& ident, std::string& value)
{
  return k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_findBlockFailed, [&] {
    value.clear();
    std::string readIdent;
    std::string readValue;
    int found = First(readIdent, readValue);
    while (found != 0 && readIdent != ident)
      found = Next(readIdent, readValue);
    if (found == 0)
      return 0;
    value.swap(readValue);
    return 1;
  });
}

void HvStcAccessFilePara::EraseFoundBloc()
{
  // From the identifier's first character through the closing brace.
  const std::size_t length = valueEnd + 2 - identStart;
  text.erase(identStart, length);
  MoveParts(identStart, length, 0);
}

std::string HvStcAccessFilePara::Bloc(const std::string& ident, const std::string& value)
{
  std::string bloc(1, HvStc_k_space);
  bloc += ident;
  bloc += HvStc_k_space;
  bloc += HvStc_k_openBloc;
  bloc += value;
  bloc += HvStc_k_closeBloc;
  return bloc;
}

void HvStcAccessFilePara::DeleteBloc(const std::string& ident)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_deleteBlockFailed, [&] {
    std::string value;
    if (FindBloc(ident, value) != 0)
      EraseFoundBloc();
  });
}

void HvStcAccessFilePara::WriteBloc(const std::string& ident, const std::string& value)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_writeBlockFailed, [&] {
    std::string old;
    if (FindBloc(ident, old) != 0)
    {
      // The new block takes the place of the old one.
      const std::size_t at = identStart;
      EraseFoundBloc();
      const std::string bloc = Bloc(ident, value);
      text.insert(at, bloc);
      MoveParts(at, 0, bloc.size());
    }
    else
    {
      text += Bloc(ident, value);
      text += HvStc_k_endLine;
    }
  });
}

void HvStcAccessFilePara::WriteBlocNoErase(const std::string& ident, const std::string& value)
{
  text += Bloc(ident, value);
  text += HvStc_k_endLine;
}

void HvStcAccessFilePara::Flush(const std::string& file)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_writeParameterFileFailed, [&] {
    const std::string& target = file.empty() ? fileName : file;
    if (target.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_noParameterFileName);
    HvStcFile::StringToFile(target, text);
  });
}

void HvStcAccessFilePara::ReadAllIdentsValues(std::vector<std::string>& idents, std::vector<std::string>& values) const
{
  Flatten(idents, values, nullptr, nullptr);
}

void HvStcAccessFilePara::ReadAllIdentsValues(std::vector<std::string>& idents, std::vector<std::string>& values,
                                              std::vector<HvStcIgnoredWord>& ignored) const
{
  Flatten(idents, values, &ignored, nullptr);
}

void HvStcAccessFilePara::ReadAllIdentsValues(std::vector<std::string>& idents, std::vector<std::string>& values,
                                              std::vector<HvStcIgnoredWord>& ignored,
                                              std::vector<HvStcEntryPlace>& places) const
{
  Flatten(idents, values, &ignored, &places);
}

void HvStcAccessFilePara::Flatten(std::vector<std::string>& idents, std::vector<std::string>& values,
                                  std::vector<HvStcIgnoredWord>* ignored, std::vector<HvStcEntryPlace>* places) const
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_addBlockFailed, [&] {
    struct Entry
    {
      std::string ident;
      std::string value;
      int line;
      std::string source; // the file that the value comes from
      int depth;
      HvStcEntryPlace place; // of the identifier
    };
    // Breadth first: a nested value gives way to its children, appended at the end of the
    // walk; a leaf is taken when the walk reaches it.
    std::deque<Entry> walk;
    std::vector<std::string> leafIdents;
    std::vector<std::string> leafValues;
    std::vector<HvStcIgnoredWord> ignoredWords;
    std::vector<HvStcEntryPlace> leafPlaces;
    bool root = true;
    walk.push_back(Entry{std::string(), text, parts.front().firstLine, std::string(), 0,
                         HvStcEntryPlace{parts.front().name, parts.front().firstLine}});
    while (!walk.empty())
    {
      Entry entry = std::move(walk.front());
      walk.pop_front();
      HvStcAccessFilePara nested;
      if (root)
      {
        nested.SetByString(text);
        nested.blockValue = blockValue;
        nested.parts = parts;
      }
      else
      {
        nested.SetByBlockValue(entry.value, entry.line, entry.source);
      }
      std::string ident;
      std::string value;
      int found = nested.First(ident, value);
      if (found == 0)
      {
        // A text that holds a brace but no block (only in comments) has no leaf of its own.
        if (!(root && text.find(HvStc_k_openBloc) != std::string::npos))
        {
          leafIdents.push_back(std::move(entry.ident));
          leafValues.push_back(std::move(entry.value));
          leafPlaces.push_back(std::move(entry.place));
        }
      }
      // A text without a block is a leaf: its words are its value, not ignored ones.
      std::size_t scanned = 0;
      for (; found != 0; found = nested.Next(ident, value))
      {
        if (ignored != nullptr)
          nested.NoteIgnoredWords(scanned, nested.identStart, ignoredWords);
        scanned = nested.nextPos;
        // Safe point: a recorded end-of-application signal ends a long read here.
        HvStcSignal::CheckPending();
        // Deeper blocks would make the flattening take time in the square of the depth.
        if (entry.depth == HvStc_k_maxBlockDepth)
          k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_blocksTooDeep, nested.Where(nested.identStart));
        std::string child = entry.ident.empty() ? ident : entry.ident + '.' + ident;
        // The identifier's line first: the lines are counted on from the last one asked for.
        HvStcEntryPlace place{nested.PartAt(nested.identStart).name, nested.LineAt(nested.identStart)};
        walk.push_back(Entry{std::move(child), std::move(value), nested.ValueLine(),
                             nested.PartAt(nested.valueStart).name, entry.depth + 1, std::move(place)});
      }
      // What follows the last block.
      if (ignored != nullptr && scanned != 0)
        nested.NoteIgnoredWords(scanned, nested.text.size(), ignoredWords);
      root = false;
    }
    // Appended only when the whole text was read, so a failure leaves the lists as they were.
    idents.insert(idents.end(), leafIdents.begin(), leafIdents.end());
    values.insert(values.end(), leafValues.begin(), leafValues.end());
    if (ignored != nullptr)
      ignored->insert(ignored->end(), ignoredWords.begin(), ignoredWords.end());
    if (places != nullptr)
      places->insert(places->end(), leafPlaces.begin(), leafPlaces.end());
  });
}
