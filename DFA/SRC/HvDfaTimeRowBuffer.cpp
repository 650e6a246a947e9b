#include "HvDfaTimeRowBuffer.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "HvStcError.h"

namespace
{
// Bytes of one window's records, all held variables together: at most half of the library's I/O
// buffer (HvDfaNetCdfFile), so that the variables written in turn meet the window's part of the
// file in the buffer instead of reading and writing it again each.
constexpr long k_windowBytes = 512 * 1024;
} // namespace

HvDfaTimeRowBuffer::HvDfaTimeRowBuffer(HvDfaNetCdfFile& file) : HvDfaCellWriter(file) {}

HvDfaTimeRowBuffer::~HvDfaTimeRowBuffer() = default;

template <class F>
void HvDfaTimeRowBuffer::ForEachColumn(F&& apply)
{
  std::apply(
      [&](auto&... typed) {
        (..., [&](auto& columns) {
          for (auto& column : columns)
            apply(column);
        }(typed));
      },
      held);
}

int HvDfaTimeRowBuffer::Column(const std::string& name)
{
  const size_t known = columns.size();
  const int column = HvDfaCellWriter::Column(name);
  if (columns.size() == known)
    return column;
  // A column named while cells are held joins the windows from the next one on.
  Store();
  loaded = false;
  slots.emplace_back();
  const Target& target = columns.back();
  if (!target.var.IsValid())
    return column;
  switch (target.var.Type())
  {
  case HvDfa_e_ncByte:
    SetUp<unsigned char>(column, target); // no-mutate: a column not held goes through the layer, only slower
    break;
  case HvDfa_e_ncChar:
    SetUp<char>(column, target); // no-mutate: a column not held goes through the layer, only slower
    break;
  case HvDfa_e_ncFloat:
    SetUp<float>(column, target); // no-mutate: a column not held goes through the layer, only slower
    break;
  case HvDfa_e_ncDouble:
    SetUp<double>(column, target); // no-mutate: a column not held goes through the layer, only slower
    break;
  default:
    // Other types go through the layer.
    break;
  }
  Measure();
  return column;
}

template <class T>
void HvDfaTimeRowBuffer::SetUp(int column, const Target& target)
{
  const HvDfaNetCdfFile::Variable& var = target.var;
  HeldColumn<T> added;
  added.column = column;
  added.alongTime = var.Size(0) == HvDfaNetCdfCore::k_unlimitedSize;
  const int dims = var.DimCount();
  if (added.alongTime)
  {
    added.width = dims == 2 ? var.Size(1) : 1;
    // no-mutate below: a column not held goes through the layer, only slower
    if ((dims != 1 && dims != 2) || added.width <= 0) // no-mutate: see above
      return;
    if (recordName.empty())
      recordName = target.name;
  }
  else
  {
    added.size = var.Size(0);
    if (dims != 1 || added.size <= 0) // no-mutate: a column not held goes through the layer, only slower
      return;
  }
  added.fill = file.GetFillValue<T>(var);
  slots.back() = {TypeOf<T>(), static_cast<int>(Held<T>().size())};
  Held<T>().push_back(std::move(added));
}

void HvDfaTimeRowBuffer::Measure()
{
  long recordBytes = 0; // no-mutate: a window's size changes only how many blocks are written, never the file
  ForEachColumn([&](auto& column) {
    if (column.alongTime)
      recordBytes += column.width * static_cast<long>(sizeof column.fill);
  });
  // Without record columns the fixed ones take the whole window.
  // no-mutate below: a window's size changes only how many blocks are written, never the file
  largestWindow = std::max(1L, k_windowBytes / std::max(1L, recordBytes)); // no-mutate: see above
  // Before the first window its size is the largest; later a wider column only shrinks it.
  // no-mutate below: a window's size changes only how many blocks are written, never the file
  windowSize = lastIndex < 0 ? largestWindow : std::min(windowSize, largestWindow); // no-mutate: see above
  if (!recordName.empty())
    recordsInFile = file.GetVarDimSize(recordName, 0);
  coversRecords = !recordName.empty() && CoversEveryRecordVariable();
}

// True when every record variable of the file is a held column: only then may the library leave
// new records unfilled.
bool HvDfaTimeRowBuffer::CoversEveryRecordVariable()
{
  std::vector<int> heldIds;
  ForEachColumn([&](auto& column) {
    if (column.alongTime)
      heldIds.push_back(columns[static_cast<size_t>(column.column)].var.Id());
  });
  const int count = file.GetNumberOfVars();
  for (int id = 0; id < count; ++id)
  {
    const HvDfaNetCdfFile::Variable var = file.FindVariable(file.GetVarName(id));
    if (var.Size(0) == HvDfaNetCdfCore::k_unlimitedSize &&
        std::find(heldIds.begin(), heldIds.end(), var.Id()) == heldIds.end())
      return false;
  }
  return true;
}

template <class T>
bool HvDfaTimeRowBuffer::PutThrough(int column, long i, long level, T value)
{
  Write();
  try
  {
    HvDfaCellWriter::Put(column, i, level, value);
  }
  catch (HvStc_e_Error)
  {
    Reread();
    throw;
  }
  Reread();
  return false;
}
template bool HvDfaTimeRowBuffer::PutThrough(int, long, long, unsigned char);
template bool HvDfaTimeRowBuffer::PutThrough(int, long, long, char);
template bool HvDfaTimeRowBuffer::PutThrough(int, long, long, float);
template bool HvDfaTimeRowBuffer::PutThrough(int, long, long, double);

void HvDfaTimeRowBuffer::Hold(long i)
{
  if (loaded)
  {
    Store();
    // no-mutate below: a window's size changes only how many blocks are written, never the file
    if (uses * 4 < windowSize)                    // no-mutate: see above
      windowSize = std::max(1L, windowSize / 16); // no-mutate: see above
    else
      windowSize = std::min(largestWindow, windowSize * 2); // no-mutate: see above
  }
  uses = 1;
  start = i / windowSize * windowSize;
  recordEnd = start;
  recordsChanged = false;
  fixedChanged = false;
  if (coversRecords && !prefillOff) // no-mutate: prefill off only saves time, the window writes every cell it covers
  {
    file.SetPrefill(0); // no-mutate: prefill off only saves time, the window writes every cell it covers
    prefillOff = true;
  }
  ForEachColumn([&](auto& column) { Load(column); });
  loaded = true;
}

void HvDfaTimeRowBuffer::Write()
{
  Store();
  loaded = false;
  if (!prefillOff)
    return;
  file.SetPrefill(1); // no-mutate: any value but 0 turns prefill on
  prefillOff = false; // no-mutate: prefill only saves time, the window writes every cell it covers
}

void HvDfaTimeRowBuffer::Store()
{
  if (!loaded)
    return;
  if (recordsChanged)
  {
    // Records the file holds already in the window are written back as they were read.
    const long end = std::max(recordEnd, std::min(start + windowSize, recordsInFile));
    if (recordsInFile < start)
      ForEachColumn([&](auto& column) { StoreFill(column, recordsInFile, start); });
    ForEachColumn([&](auto& column) {
      if (column.alongTime)
        StoreColumn(column, end);
    });
    recordsInFile = std::max(recordsInFile, end);
    recordsChanged = false; // no-mutate: the same cells written once more only cost time
  }
  if (fixedChanged)
  {
    ForEachColumn([&](auto& column) {
      if (!column.alongTime)
        StoreColumn(column, std::min(start + windowSize, column.size));
    });
    fixedChanged = false; // no-mutate: the same cells written once more only cost time
  }
}

void HvDfaTimeRowBuffer::Reread()
{
  if (!recordName.empty())
    recordsInFile = file.GetVarDimSize(recordName, 0);
}

namespace
{
// The indices from `first` up to `end` of a variable, whole along its second dimension.
struct Block
{
  size_t corner[2]; // no-mutate: a capacity only
  size_t edges[2];  // no-mutate: a capacity only
  Block(long first, long end, long width)
      : corner{static_cast<size_t>(first), 0}, edges{static_cast<size_t>(end - first), static_cast<size_t>(width)}
  {
  }
};
} // namespace

// The window's cells: fill values, then what the file holds at its indices.
template <class T>
void HvDfaTimeRowBuffer::Load(HeldColumn<T>& column)
{
  column.cells.assign(static_cast<size_t>(windowSize * column.width), column.fill);
  const long end = std::min(start + windowSize, column.alongTime ? recordsInFile : column.size);
  if (end <= start)
    return;
  const Block block(start, end, column.width);
  file.GetValues(columns[static_cast<size_t>(column.column)].var, column.cells.data(), block.corner, block.edges);
}

// Writes the window's indices up to end.
template <class T>
void HvDfaTimeRowBuffer::StoreColumn(HeldColumn<T>& column, long end)
{
  if (end <= start)
    return;
  const Block block(start, end, column.width);
  file.PutValues(columns[static_cast<size_t>(column.column)].var, column.cells.data(), block.corner, block.edges);
}

// Fill values for the records from `from` to `to` of a record variable.
template <class T>
void HvDfaTimeRowBuffer::StoreFill(HeldColumn<T>& column, long from, long to)
{
  if (!column.alongTime)
    return;
  const std::vector<T> fills(static_cast<size_t>(windowSize * column.width), column.fill);
  for (long first = from; first < to; first += windowSize)
  {
    const Block block(first, std::min(first + windowSize, to), column.width);
    file.PutValues(columns[static_cast<size_t>(column.column)].var, fills.data(), block.corner, block.edges);
  }
}
