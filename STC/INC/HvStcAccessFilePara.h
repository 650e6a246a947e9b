#ifndef HvStcAccessFilePara_h
#define HvStcAccessFilePara_h

#include <cstddef>
#include <string>
#include <vector>

// The block format: what opens a block (blanks, then tabs, then the brace, before which the
// identifier stands), the braces, line feed, comment start, text quote and blank.
inline constexpr char HvStc_k_stopAt[] = "[ ]*[\t]*{";
inline constexpr char HvStc_k_openBloc = '{';
inline constexpr char HvStc_k_closeBloc = '}';
inline constexpr char HvStc_k_endLine = '\n';
inline constexpr char HvStc_k_startComment = '#';
inline constexpr char HvStc_k_textField = '"';
inline constexpr char HvStc_k_space = ' ';
// How deep blocks may nest in a text that is flattened: parameter files nest two or three
// levels, and each level costs a pass over the text below it.
inline constexpr int HvStc_k_maxBlockDepth = 32;

// A word of a block text that belongs to no block: it stands before a block's identifier, or after
// the last block of the text or of a value, and is not part of a comment line (a line whose first
// character other than blanks, tabs and carriage returns is "#"). Such words are skipped by the
// format; kept with their line (in the file that the word comes from), they let a reader of the
// text name an entry that lost its brace.
struct HvStcIgnoredWord
{
  std::string word;
  int line;
  bool operator==(const HvStcIgnoredWord& other) const { return word == other.word && line == other.line; }
};

// Where an entry of a block text stands: the file that its identifier comes from (empty for a text
// from no file) and the identifier's line in that file, so that a reader of the text can name it.
struct HvStcEntryPlace
{
  std::string file;
  int line;
  bool operator==(const HvStcEntryPlace& other) const { return file == other.file && line == other.line; }
};

// One block parameter text held in memory: a sequence of blocks "identifier {value}", where
// a value may span lines, hold nested blocks and double-quoted text (whose braces do not
// count). A text is set once, from a file or a string, and may be extended by files; blocks
// can be looked up, enumerated, flattened into dotted identifiers, edited and written back.
class HvStcAccessFilePara
{
public:
  HvStcAccessFilePara();
  virtual ~HvStcAccessFilePara() = default;
  HvStcAccessFilePara& operator=(const HvStcAccessFilePara&) = default;
  HvStcAccessFilePara(const HvStcAccessFilePara&) = delete;

  // 1 until a text has been set or added.
  virtual int IsBad() const { return bad; }
  // Set the text once: from a whole file, or from a string.
  virtual void SetByFile(const std::string& file);
  // Appends a whole file to the text, at any time.
  virtual void AddByFile(const std::string& file);
  virtual void SetByString(const std::string& value);
  // The file that a text set by string was read from, named with the line by the messages that
  // point into the text (a text set by file names its file, an added file names itself).
  void SetSourceName(const std::string& name);
  // The value of the first top-level block named ident: 1, or 0 with value empty.
  virtual int FindBloc(const std::string& ident, std::string& value);
  // Replaces the first top-level block named ident in place, or appends a new one.
  virtual void WriteBloc(const std::string& ident, const std::string& value);
  // Removes the first top-level block named ident, from its identifier to its closing brace.
  virtual void DeleteBloc(const std::string& ident);
  // Writes the text to file, or when file is empty to the file it was read from.
  virtual void Flush(const std::string& file);
  virtual std::string ReadAll() const { return text; }
  // Appends a block without looking for an existing one of the same identifier.
  virtual void WriteBlocNoErase(const std::string& ident, const std::string& value);
  // The first top-level block, then the one after the last block read: 1 with the block's
  // identifier and value, or 0 with both empty when no block follows.
  virtual int First(std::string& ident, std::string& value);
  virtual int Next(std::string& ident, std::string& value);
  // Reads one block from start.
  virtual void GetIdent(std::size_t start, std::string& ident, std::string& value);
  // Moves pos past line feeds and comment lines.
  virtual void PassComment(std::size_t& pos);
  // Finds the end of the value that starts at start (sets the last value character).
  virtual void FindEndBloc(std::size_t start);

  // Appends every leaf of the text, nested blocks flattened into dotted identifiers
  // ("B.x"), breadth first: the top-level leaves in text order, then the children of each
  // nested block in the order the nested blocks were reached. The lists are not emptied.
  // Blocks nested deeper than HvStc_k_maxBlockDepth are an error; a pending end-of-application
  // signal ends the reading.
  void ReadAllIdentsValues(std::vector<std::string>& idents, std::vector<std::string>& values) const;
  // The same, also appending the words that the flattening ignored (HvStcIgnoredWord), by text
  // order within each text and value, breadth first like the leaves.
  void ReadAllIdentsValues(std::vector<std::string>& idents, std::vector<std::string>& values,
                           std::vector<HvStcIgnoredWord>& ignored) const;
  // The same, also appending where each leaf stands (HvStcEntryPlace), parallel to idents: the
  // identifier of its innermost block.
  void ReadAllIdentsValues(std::vector<std::string>& idents, std::vector<std::string>& values,
                           std::vector<HvStcIgnoredWord>& ignored, std::vector<HvStcEntryPlace>& places) const;

protected:
  void SetBad() { bad = 1; }
  // FindBloc of ident in blockText, the value of the last block read, taken as a block text
  // of its own.
  int FindInValue(const std::string& blockText, const std::string& ident, std::string& value) const;

private:
  // Sets the text to the value of a block whose first character stands at line firstLine
  // of the file source. In a value, double quotes pair up everywhere (the block's end was found
  // that way), so a quoted brace never opens a block.
  void SetByBlockValue(const std::string& value, int firstLine, const std::string& source);
  void Flatten(std::vector<std::string>& idents, std::vector<std::string>& values,
               std::vector<HvStcIgnoredWord>* ignored, std::vector<HvStcEntryPlace>* places) const;
  // Appends the words between from and to that the format ignores (comment lines passed).
  void NoteIgnoredWords(std::size_t from, std::size_t to, std::vector<HvStcIgnoredWord>& ignored);
  bool OnCommentLine(std::size_t pos) const;
  // A piece of the text that comes from one file: the characters from start up to the next
  // part's start, the first of them at line firstLine of the file name (no name: a text from no
  // file).
  struct Part
  {
    std::size_t start;
    std::string name;
    int firstLine;
  };
  // The part that the character at pos belongs to.
  const Part& PartAt(std::size_t pos) const;
  // Keeps the parts on their files when removed characters from at on give way to inserted ones.
  void MoveParts(std::size_t at, std::size_t removed, std::size_t inserted);
  // "file, line n" (or "line n" for a text from no file) of the character at pos, the line
  // counted in the file that it comes from.
  std::string Where(std::size_t pos) const;
  // The line of the first character of the value of the last block read.
  int ValueLine() const;

  static constexpr std::size_t k_noEnd = static_cast<std::size_t>(-1);

  void ResetPositions();
  // Where the next opening brace from pos stands, or k_noEnd.
  std::size_t FindOpenBrace(std::size_t pos) const;
  // Past the double quote that closes the one at pos; error 13 when there is none.
  std::size_t PassText(std::size_t pos) const;
  // The line of the character at pos in its file (counted on from the last request when it lies
  // ahead in the same part).
  int LineAt(std::size_t pos) const;
  void ForgetLineCount() const;
  void EraseFoundBloc();
  static std::string Bloc(const std::string& ident, const std::string& value);

  int bad;
  std::string fileName;
  std::string text;
  std::size_t nextPos;
  std::size_t valueStart;
  std::size_t identStart;
  std::size_t valueEnd; // k_noEnd while the last block's closing brace is not found
  std::size_t valueLength;
  bool blockValue;               // the text is the value of a block
  std::vector<Part> parts;       // by start, the first at 0: never empty
  mutable std::size_t countedTo; // line feeds before countedTo are counted...
  mutable int countedLines;      // ...and there are countedLines of them
};

#endif
