#ifndef HvDfaTimeRowBuffer_h
#define HvDfaTimeRowBuffer_h

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "HvDfaCellWriter.h"

// A cell writer that buffers TIME rows: it holds the cells back for a window of indices along the
// first dimension (TIME, the record dimension, in an OceanSITES file) and writes each variable's
// window in one block.
//
// Writing cells one by one through the library costs a call each, and with the library's prefill
// every new record is first written whole with fill values. A window starts with every cell at its
// variable's fill value (or, for indices the file holds already, what the file holds), so a block
// writes the records whole, and the library's prefill of new records is turned off while the
// columns cover every record variable of the file. The records between the file's end and a window
// further on are written with fill values.
//
// Held are the byte, char, float and double variables of one or two dimensions along the record
// dimension, and those of one fixed dimension (the same indices as the records). A cell outside the
// window's shapes (a negative index, an index past a fixed variable's size, a second index past the
// variable's), a cell of another type than its variable's, and every cell of a variable not held go
// through the layer at once, after everything held has reached the file and with the prefill on.
//
// The window's size adapts: a window left after few indices (cells given out of order) costs its
// whole size to read and write, so the next ones are smaller, down to one index, and grow back with
// use.
class HvDfaTimeRowBuffer final : public HvDfaCellWriter
{
public:
  explicit HvDfaTimeRowBuffer(HvDfaNetCdfFile& file);
  // Leaves what is held unwritten: the owner calls Write while the file is open.
  ~HvDfaTimeRowBuffer() override;

  int Column(const std::string& name) override;

  // Inline: a measure's few cells cost no more than their stores into the window.
  void Put(int column, long i, long level, unsigned char value) override { PutCell(column, i, level, value); }
  void Put(int column, long i, long level, char value) override { PutCell(column, i, level, value); }
  void Put(int column, long i, long level, float value) override { PutCell(column, i, level, value); }
  void Put(int column, long i, long level, double value) override
  {
    // Held back, the double enters the silent error mode here, as the layer's double write does
    // (a write through the layer does it itself), and reports the last library failure.
    if (PutCell(column, i, level, value))
    {
      HvDfaNetCdfFile::EnterSilentMode();
      file.ReportLastLibraryError();
    }
  }

  // Writes out the window; nothing is held until the next cell, and the library fills the records
  // it adds again.
  void Write() override;

  // For a caller that puts many cells at one index (a profile's measures), the window checked once:
  // RowOf gives the window's row of index i, -1 while the window does not hold it. A cell of a
  // column held along TIME with cells of type T (Place) then goes in with PutInRow, after TouchRow
  // once, its second index checked by the caller against the width. A cell put otherwise (Put) may
  // move or write out the window: the row is asked for again after it.
  long RowOf(long i) const { return loaded && i >= start && i - start < windowSize ? i - start : -1; }
  // The place of a column whose cells of type T are held along TIME, and its width (cells per
  // index); -1 when they are not.
  template <class T>
  int Place(int column, long& width)
  {
    const Slot& slot = slots[static_cast<size_t>(column)];
    if (slot.type != TypeOf<T>() || !Held<T>()[static_cast<size_t>(slot.place)].alongTime)
      return -1;
    width = Held<T>()[static_cast<size_t>(slot.place)].width;
    return slot.place;
  }
  // Index i takes cells, as a cell put there does.
  void TouchRow(long i)
  {
    if (i != lastIndex)
      ++uses;
    lastIndex = i;
    recordEnd = std::max(recordEnd, i + 1);
    recordsChanged = true;
  }
  template <class T>
  void PutInRow(int place, long row, long cell, T value)
  {
    HeldColumn<T>& target = Held<T>()[static_cast<size_t>(place)];
    target.cells[static_cast<size_t>(row * target.width + cell)] = value;
  }

private:
  // The cells of one variable in the window, in row-major order (index, then second index).
  template <class T>
  struct HeldColumn
  {
    int column = -1;        // the writer's column
    bool alongTime = false; // a record variable; else one of `size` fixed indices
    long width = 1;         // cells per index: the size of the second dimension, else 1
    long size = 0;
    T fill{};
    std::vector<T> cells;
  };
  // Where a column is held: the netCDF type of its cells and its place among the held columns of
  // that type; type 0 for a column that is not held.
  struct Slot
  {
    int type = 0;
    int place = -1;
  };

  // The type of a variable whose cells of type T are held.
  template <class T>
  static constexpr int TypeOf()
  {
    if constexpr (std::is_same_v<T, unsigned char>)
      return HvDfa_e_ncByte;
    else if constexpr (std::is_same_v<T, char>)
      return HvDfa_e_ncChar;
    else if constexpr (std::is_same_v<T, float>)
      return HvDfa_e_ncFloat;
    else
      return HvDfa_e_ncDouble;
  }
  template <class T>
  std::vector<HeldColumn<T>>& Held()
  {
    return std::get<std::vector<HeldColumn<T>>>(held);
  }
  // Holds the cell; false when it went through the layer.
  template <class T>
  bool PutCell(int column, long i, long level, T value)
  {
    const Slot& slot = slots[static_cast<size_t>(column)];
    // The second index of a variable of one dimension, or the first of two, is 0.
    const long cell = level < 0 ? 0 : level;
    if (slot.type != TypeOf<T>())
      return PutThrough(column, i, level, value);
    HeldColumn<T>& target = Held<T>()[static_cast<size_t>(slot.place)];
    if (i < 0 || cell >= target.width || (!target.alongTime && i >= target.size))
      return PutThrough(column, i, level, value);
    if (!loaded || i < start || i - start >= windowSize)
      Hold(i);
    else if (i != lastIndex)
      ++uses;
    lastIndex = i;
    target.cells[static_cast<size_t>((i - start) * target.width + cell)] = value;
    if (target.alongTime)
    {
      recordEnd = std::max(recordEnd, i + 1);
      recordsChanged = true;
    }
    else
      fixedChanged = true;
    return true;
  }
  // A cell not held: through the layer, after what is held, as if every cell had gone that way.
  // False.
  template <class T>
  bool PutThrough(int column, long i, long level, T value);
  template <class F>
  void ForEachColumn(F&& apply);
  template <class T>
  void SetUp(int column, const Target& target);
  // The figures that follow from the columns held: window size, records, prefill.
  void Measure();
  bool CoversEveryRecordVariable();
  // Makes the window hold index i (i >= 0), writing out the window held before.
  void Hold(long i);
  // Writes the window's cells; the prefill stays as it is.
  void Store();
  // After a write through the layer, which may have added records.
  void Reread();
  template <class T>
  void Load(HeldColumn<T>& column);
  template <class T>
  void StoreColumn(HeldColumn<T>& column, long end);
  template <class T>
  void StoreFill(HeldColumn<T>& column, long from, long to);

  std::vector<Slot> slots; // by column
  std::tuple<std::vector<HeldColumn<unsigned char>>, std::vector<HeldColumn<char>>, std::vector<HeldColumn<float>>,
             std::vector<HeldColumn<double>>>
      held;
  std::string recordName; // a record variable held, whose first dimension gives the file's records
  bool coversRecords = false;
  long largestWindow = 1;
  long windowSize = 1; // indices per window
  long uses = 0;       // indices given cells since the window was loaded
  long lastIndex = -1; // the index of the latest cell held
  bool loaded = false;
  long start = 0;     // the window's first index, a multiple of windowSize
  long recordEnd = 0; // one past the last record given a cell in the window
  bool recordsChanged = false;
  bool fixedChanged = false;
  long recordsInFile = 0; // the file's records, each written whole
  bool prefillOff = false;
};

#endif
