#ifndef HvDfaAsciiLineFile_h
#define HvDfaAsciiLineFile_h

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HvStcSignal.h"

// How Open opens the stream.
enum HvDfaAsciiLineFile_e_openMode : int
{
  HvDfaAsciiLineFile_e_read = 0,  // input only; the file must exist
  HvDfaAsciiLineFile_e_write = 1, // output; truncated, created when absent
  HvDfaAsciiLineFile_e_append = 2 // output at the end; kept, created when absent
};

// A text file read one line at a time with a line counter, from whose current line fields are
// cut at fixed 0-based columns. Every field access exists with check (a field outside the line
// is an error naming the position or length, the line number and the line) and without check
// (such a field is the empty text, so 0 as a number). The writing side builds a line by putting
// texts at fixed columns.
class HvDfaAsciiLineFile : public std::fstream
{
public:
  // The field length that reaches to the end of the line.
  static constexpr unsigned int k_toEndOfLine = static_cast<unsigned int>(-1);
  // The most characters a line may hold before its line feed, carriage returns included
  // (1 MiB): data lines are some tens to some thousands of characters, and an input without
  // line feeds must not take all memory.
  static constexpr std::size_t k_maxLineLength = std::size_t(1) << 20;

  explicit HvDfaAsciiLineFile(const std::string& fileName);
  virtual ~HvDfaAsciiLineFile();

  void SetFileName(const std::string& name) { fileName = name; }
  std::string GetCurrentLine() const { return currentLine; }
  int GetCurrentLineNumber() const { return lineCount; }

  void Open(HvDfaAsciiLineFile_e_openMode mode);
  void Close();
  // Reads the next line into the current line, without its line feed and trailing carriage
  // returns; fails once the end of the file has been met, and on a line longer than
  // k_maxLineLength.
  void ReadLine();
  // Non-zero when nothing is left to read; reads one character ahead and puts it back.
  int CheckEof();
  // Writes the line under construction (without its trailing blanks when strip is 1), then text.
  void WriteLine(const std::string& text, int strip);

  // The field (position, length) of line, stripped of blanks at both ends when strip is 1.
  // A field outside the line fails when check is 1 and is the empty text otherwise.
  std::string ExtractStringValue(const std::string& line, int check, unsigned int position, unsigned int length,
                                 int strip) const;
  int ExtractIntValue(const std::string& line, int check, unsigned int position, unsigned int length) const;
  double ExtractDoubleValue(const std::string& line, int check, unsigned int position, unsigned int length) const;

  std::string GetStringValue(unsigned int position, unsigned int length, int strip) const;
  int GetIntValue(unsigned int position, unsigned int length) const;
  double GetDoubleValue(unsigned int position, unsigned int length) const;
  std::string GetStringValueNoCheck(unsigned int position, unsigned int length, int strip) const;
  int GetIntValueNoCheck(unsigned int position, unsigned int length) const;
  double GetDoubleValueNoCheck(unsigned int position, unsigned int length) const;

  // Puts text at (position, length) of line: the line is padded with blanks up to position,
  // the text padded or cut to length (its own length for k_toEndOfLine).
  void InsertStringValue(std::string& line, const std::string& text, unsigned int position, unsigned int length) const;
  void SetStringValue(const std::string& text, unsigned int position, unsigned int length);

  HvDfaAsciiLineFile(const HvDfaAsciiLineFile&) = delete;
  HvDfaAsciiLineFile& operator=(const HvDfaAsciiLineFile&) = delete;

protected:
  // The current line without a copy, for the readers' per-line work.
  const std::string& CurrentLine() const { return currentLine; }
  // The file's name as it was given, for the messages that name the file.
  const std::string& FileName() const { return fileName; }
  // What strtod makes of the text (which need not end with a NUL): the value, the number of
  // characters it reads (0 when there is no number) and whether the value is out of range
  // (ERANGE). Plain decimal numbers take a faster road to the same value.
  static double ParseDouble(std::string_view text, std::size_t& used, bool& outOfRange);
  // The pieces of a line between separators, as views into it, by the rule of HvStcTools_Split:
  // a piece that ends at a separator counts (when not empty, or always when skipEmpty is 0), the
  // piece after the last separator only when it is not empty. The vector is reused.
  static void SplitViews(std::string_view line, char separator, std::vector<std::string_view>& pieces, int skipEmpty);
  // Whether a value read from a file can be written as a single-precision number, as the
  // output holds measures and depths: beyond that range it would become an infinity.
  static bool FitsFloat(double value) { return std::fabs(value) <= static_cast<double>(FLT_MAX); }
  // A message complement that names the current line: what, " (line : ", the line number, ")".
  std::string LineComplement(const std::string& what) const;
  // A read that the system refused (a disk or network failure, a folder given as a file) leaves
  // the stream bad, which the stream would otherwise show as the end of the file: then message
  // 3121 with the file and the reason (the system error number error, an input/output error when
  // it is 0). Nothing when the stream is not bad.
  void FailOnReadError(int error) const;

private:
  // How a line read ended.
  enum class LineEnd
  {
    lineFeed,  // at its line feed, taken
    endOfFile, // at the end of the file, or at a read the system refused (the stream then bad)
    tooLong    // after k_maxLineLength characters, with more before the line feed
  };
  // Takes the characters up to the next line feed (taken, not kept) or the end of the file into
  // line, at most k_maxLineLength of them, in place from the stream's buffer: no character is
  // copied but into line. Sets the stream's end-of-file state as getline does; a refused read
  // leaves the stream bad and its system error number in error.
  LineEnd TakeLine(std::string& line, int& error);
  static std::size_t WithoutCarriageReturns(const char* line, std::size_t length);

  std::string fileName;
  std::string currentLine;
  int lineCount;
  std::unique_ptr<char[]> readBuffer; // the stream's buffer once the file was opened for reading
  std::string nextLine;               // where a line is read before it becomes the current line
  // The file while it is open for reading, as an input that an end signal releases.
  std::unique_ptr<HvStcSignal::Input> input;
};

#endif
