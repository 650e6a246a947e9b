#ifndef HvDfaCellWriter_h
#define HvDfaCellWriter_h

#include <string>
#include <unordered_map>
#include <vector>

#include "HvDfaNetCdfFile.h"

// Writes single cells of a NetCDF file's variables: each cell through the layer at once. The
// variables are named once (Column) and their cells addressed by column number, index along the
// first dimension and index along the second (-1 for a variable of one dimension).
//
// A subclass may hold the cells back and write them later (Write); the file must end up as if
// every cell had been written here at once, in the order given.
class HvDfaCellWriter
{
public:
  explicit HvDfaCellWriter(HvDfaNetCdfFile& file);
  virtual ~HvDfaCellWriter();

  // The column of a variable, found once, silently; the same name gives the same column. The cells
  // of a variable that the file lacks are reported by the layer, each time one is written.
  virtual int Column(const std::string& name);
  // Whether the file has the column's variable.
  bool Exists(int column) const { return columns[static_cast<size_t>(column)].var.IsValid(); }

  // Writes (or holds) cell (i, level) of the column. The double one does what the layer's double
  // write does besides the write: it ends the default error mode and reports the last failure.
  virtual void Put(int column, long i, long level, unsigned char value);
  virtual void Put(int column, long i, long level, char value);
  virtual void Put(int column, long i, long level, float value);
  virtual void Put(int column, long i, long level, double value);

  // Writes out the cells held back; nothing here.
  virtual void Write() {}

  HvDfaCellWriter(const HvDfaCellWriter&) = delete;
  HvDfaCellWriter& operator=(const HvDfaCellWriter&) = delete;

protected:
  struct Target
  {
    std::string name;
    HvDfaNetCdfFile::Variable var;
  };

  HvDfaNetCdfFile& file;
  std::vector<Target> columns;

private:
  template <class T>
  void PutNow(int column, long i, long level, T value);

  std::unordered_map<std::string, int> byName;
};

#endif
