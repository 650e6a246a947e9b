#include "HvDfaCellWriter.h"

namespace
{
// One cell through the layer; its double write takes three indices, the others four.
template <class V, class T>
void PutCell(HvDfaNetCdfFile& file, const V& var, T value, long i, long level)
{
  file.PutValue(var, value, i, level, -1, -1);
}
template <class V>
void PutCell(HvDfaNetCdfFile& file, const V& var, double value, long i, long level)
{
  file.PutValue(var, value, i, level, -1);
}
} // namespace

HvDfaCellWriter::HvDfaCellWriter(HvDfaNetCdfFile& file) : file(file) {}

HvDfaCellWriter::~HvDfaCellWriter() = default;

int HvDfaCellWriter::Column(const std::string& name)
{
  const auto found = byName.find(name);
  if (found != byName.end())
    return found->second;
  const int column = static_cast<int>(columns.size());
  columns.push_back({name, file.FindVariable(name)});
  byName.emplace(name, column);
  return column;
}

// By the variable found once, else by name, so that the layer reports the missing variable.
template <class T>
void HvDfaCellWriter::PutNow(int column, long i, long level, T value)
{
  const Target& target = columns[static_cast<size_t>(column)];
  if (target.var.IsValid())
    PutCell(file, target.var, value, i, level);
  else
    PutCell(file, target.name, value, i, level);
}

void HvDfaCellWriter::Put(int column, long i, long level, unsigned char value) { PutNow(column, i, level, value); }
void HvDfaCellWriter::Put(int column, long i, long level, char value) { PutNow(column, i, level, value); }
void HvDfaCellWriter::Put(int column, long i, long level, float value) { PutNow(column, i, level, value); }
void HvDfaCellWriter::Put(int column, long i, long level, double value) { PutNow(column, i, level, value); }
