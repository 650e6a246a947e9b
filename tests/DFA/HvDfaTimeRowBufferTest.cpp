#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <netcdf.h>

#include "HvDfaCellWriter.h"
#include "HvDfaTestNcDump.h"
#include "HvDfaTimeRowBuffer.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

// The window that holds cells back must leave the file exactly as the plain writer, which writes
// each cell through the layer at once, on any order of cells: both write the same cells into two
// files of one layout, which are then compared cell by cell.
namespace
{
// Records past one window (4 levels: 2048 indices per window) and the fixed coordinate's size.
constexpr long k_count = 5000;
constexpr long k_levels = 4;

// The layout of the files: a TIME record axis, a DEPTH of k_levels, a fixed POSITION of k_count.
// With `unnamed`, a record variable no column names: the library must keep filling new records.
void Define(HvDfaNetCdfFile& file, bool unnamed)
{
  file.AddDim("TIME", 0);
  file.AddDim("DEPTH", k_levels);
  file.AddDim("POSITION", k_count);
  file.AddVar("TIME", HvDfa_e_ncDouble, "TIME");
  file.AddVar("TIME_QC", HvDfa_e_ncByte, "TIME");
  file.AddVarAtt("TIME_QC", "_FillValue", static_cast<unsigned char>(0x80));
  file.AddVar("TEMP", HvDfa_e_ncFloat, "TIME", "DEPTH");
  file.AddVarAtt("TEMP", "_FillValue", 99999.0f);
  file.AddVar("TEMP_QC", HvDfa_e_ncByte, "TIME", "DEPTH");
  file.AddVar("TEMP_DM", HvDfa_e_ncChar, "TIME", "DEPTH");
  file.AddVarAtt("TEMP_DM", "_FillValue", ' ');
  file.AddVar("LATITUDE", HvDfa_e_ncFloat, "POSITION");
  if (unnamed)
    file.AddVar("OTHER", HvDfa_e_ncFloat, "TIME");
}

// One profile's cells at index i, as the OceanSITES writer gives them; `step` tells repeated
// writes of one index apart. Every ninth index also writes a float into the byte variable
// TIME_QC, which the window cannot hold and sends through the layer.
void PutProfile(HvDfaCellWriter& writer, long i, int step)
{
  const int time = writer.Column("TIME");
  writer.Put(time, i, -1, 18262.0 + i + step * 0.25);
  if (i % 9 == 4)
    writer.Put(writer.Column("TIME_QC"), i, -1, static_cast<float>(i % 10));
  else
    writer.Put(writer.Column("TIME_QC"), i, -1, static_cast<unsigned char>(i % 10));
  if (i % 7 != 3)
    writer.Put(writer.Column("LATITUDE"), i, -1, static_cast<float>(40 + i * 1e-3 + step));
  // Fewer levels at some indices: their other cells keep the fill values.
  for (long level = 0; level < 1 + (i + step) % k_levels; ++level)
  {
    writer.Put(writer.Column("TEMP"), i, level, static_cast<float>(i + level * 0.5 + step));
    if (level != 2)
      writer.Put(writer.Column("TEMP_QC"), i, level, static_cast<unsigned char>(level));
    writer.Put(writer.Column("TEMP_DM"), i, level, 'R');
  }
}

// Every variable of the file: its name, the length of its record dimension, its bytes.
std::vector<std::string> Contents(const std::string& path)
{
  std::vector<std::string> contents;
  int id = -1;
  EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR) << path;
  int vars = 0;
  nc_inq_nvars(id, &vars);
  int unlimited = -1;
  nc_inq_unlimdim(id, &unlimited);
  size_t records = 0;
  nc_inq_dimlen(id, unlimited, &records);
  for (int v = 0; v < vars; ++v)
  {
    char name[NC_MAX_NAME + 1] = {};
    nc_type type = NC_NAT;
    int dims = 0;
    int dimIds[NC_MAX_VAR_DIMS] = {};
    nc_inq_var(id, v, name, &type, &dims, dimIds, nullptr);
    size_t cells = 1;
    for (int d = 0; d < dims; ++d)
    {
      size_t length = 0;
      nc_inq_dimlen(id, dimIds[d], &length);
      cells *= length;
    }
    size_t size = 0;
    nc_inq_type(id, type, nullptr, &size);
    std::string bytes(cells * size, '\0');
    if (cells > 0)
    {
      EXPECT_EQ(nc_get_var(id, v, bytes.data()), NC_NOERR) << name;
    }
    contents.push_back(std::string(name) + " " + std::to_string(records) + " " + bytes);
  }
  nc_close(id);
  return contents;
}

class HvDfaTimeRowBufferTest : public HvTest::NetCdfTest
{
protected:
  // Writes the pattern with the given writer into a new file of the layout; its contents.
  template <class Writer>
  std::vector<std::string> Write(const std::string& name, bool unnamed,
                                 const std::function<void(HvDfaCellWriter&)>& pattern)
  {
    const std::string path = dir.File(name);
    HvDfaNetCdfFile file(path, HvDfa_k_replace);
    Define(file, unnamed);
    {
      Writer writer(file);
      for (const char* var : {"TIME", "TIME_QC", "LATITUDE", "TEMP", "TEMP_QC"})
        writer.Column(var);
      pattern(writer);
      writer.Write();
    }
    file.Close();
    return Contents(path);
  }

  HvTest::TempDir dir;
};

// Profiles at the indices in the order given.
std::function<void(HvDfaCellWriter&)> Profiles(const std::vector<long>& order)
{
  return [order](HvDfaCellWriter& writer) {
    int step = 0;
    for (long i : order)
      PutProfile(writer, i, step++ % 3);
  };
}

// Profiles whose TEMP cells go into the window's row where the writer is the buffer, as the
// OceanSITES writer puts a profile's measures: the row asked for once, and again after a cell put
// otherwise (a cell that the window cannot hold writes it out, between the row's cells); the plain
// writer puts them one by one.
std::function<void(HvDfaCellWriter&)> RowProfiles(const std::vector<long>& order)
{
  return [order](HvDfaCellWriter& writer) {
    auto* buffer = dynamic_cast<HvDfaTimeRowBuffer*>(&writer);
    const int temp = writer.Column("TEMP");
    long width = 0;
    const int place = buffer != nullptr ? buffer->Place<float>(temp, width) : -1;
    for (long i : order)
    {
      // Some rows take no cell before the row's own: TouchRow alone makes the records reach them.
      if (i % 5 != 2)
        writer.Put(writer.Column("TIME"), i, -1, 18262.0 + i);
      long row = buffer != nullptr ? buffer->RowOf(i) : -1;
      for (long level = 0; level < k_levels; ++level)
      {
        const float value = static_cast<float>(i + level * 0.5);
        if (place >= 0 && row >= 0 && level < width)
        {
          buffer->TouchRow(i);
          buffer->PutInRow(place, row, level, value);
        }
        else
          writer.Put(temp, i, level, value);
        if (level == 1 && i % 9 == 4)
          writer.Put(writer.Column("TIME_QC"), i, -1, static_cast<float>(i % 10));
        if (buffer != nullptr)
          row = buffer->RowOf(i);
      }
    }
  };
}

std::vector<long> Indices(long from, long to, long by = 1)
{
  std::vector<long> indices;
  for (long i = from; i < to; i += by)
    indices.push_back(i);
  return indices;
}

TEST_F(HvDfaTimeRowBufferTest, LeavesTheFileAsTheCellByCellWriterOnEveryPattern)
{
  std::vector<long> inOrder = Indices(0, k_count);
  std::vector<long> reversed(inOrder.rbegin(), inOrder.rend());
  std::vector<long> shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20));
  // Back and forth between the first and the last window.
  std::vector<long> alternating;
  for (long k = 0; k < k_count / 2; ++k)
  {
    alternating.push_back(k);
    alternating.push_back(k_count - 1 - k);
  }
  // Windows far apart with nothing between them, then a few back in the gap; the last index
  // written is not the highest.
  const std::vector<long> gaps = {0, 1, 4999, 2500, 17, 4100, 2047, 2048, 3};
  // Each index written three times, the later cells over the earlier ones.
  std::vector<long> repeats;
  for (long i : Indices(0, k_count, 3))
    repeats.insert(repeats.end(), {i, i, i});
  for (long i = k_count - 1; i >= 0; i -= 11)
    repeats.insert(repeats.end(), {i, 0, i});
  // Only a fixed coordinate: the records stay empty.
  const auto positionsOnly = [](HvDfaCellWriter& writer) {
    for (long i : Indices(0, k_count, 2))
      writer.Put(writer.Column("LATITUDE"), i, -1, static_cast<float>(i));
  };
  // A column named after cells are held (TEMP_DM, first named here) joins the next windows.
  const auto lateColumn = [&](HvDfaCellWriter& writer) {
    for (long i : Indices(0, 3000, 2))
      writer.Put(writer.Column("TEMP"), i, 1, static_cast<float>(i));
    Profiles(shuffled)(writer);
  };
  const struct
  {
    const char* name;
    std::function<void(HvDfaCellWriter&)> pattern;
    long records; // the length of TIME: one past the highest index written
  } patterns[] = {
      {"in order", Profiles(inOrder), k_count},
      {"reversed", Profiles(reversed), k_count},
      {"shuffled", Profiles(shuffled), k_count},
      {"alternating", Profiles(alternating), k_count},
      {"gaps", Profiles(gaps), k_count},
      {"repeats", Profiles(repeats), k_count},
      {"positions only", positionsOnly, 0},
      {"late column", lateColumn, k_count},
      {"rows in order", RowProfiles(inOrder), k_count},
      {"rows shuffled", RowProfiles(shuffled), k_count},
  };
  for (const auto& pattern : patterns)
    for (bool unnamed : {false, true})
    {
      SCOPED_TRACE(std::string(pattern.name) + (unnamed ? ", a record variable unnamed" : ""));
      const std::vector<std::string> plain = Write<HvDfaCellWriter>("plain.nc", unnamed, pattern.pattern);
      const std::vector<std::string> held = Write<HvDfaTimeRowBuffer>("held.nc", unnamed, pattern.pattern);
      ASSERT_EQ(held.size(), plain.size());
      EXPECT_EQ(plain[0].substr(0, plain[0].find(' ', 5)), "TIME " + std::to_string(pattern.records));
      for (size_t v = 0; v < plain.size(); ++v)
        EXPECT_TRUE(held[v] == plain[v]) << plain[v].substr(0, plain[v].find(' ', plain[v].find(' ') + 1));
    }
}

// Cells the window cannot hold go through the layer as the plain writer sends them: a cell past
// DEPTH fails silently, and the next double cell reports it.
TEST_F(HvDfaTimeRowBufferTest, CellOutsideTheVariableIsReportedAtTheNextDoubleCell)
{
  for (bool held : {false, true})
  {
    SCOPED_TRACE(held ? "window" : "plain");
    HvDfaNetCdfFile::ResetErrorMode();
    const std::string path = dir.File("outside.nc");
    HvDfaNetCdfFile file(path, HvDfa_k_replace);
    Define(file, false);
    HvDfaTimeRowBuffer window(file);
    HvDfaCellWriter plain(file);
    HvDfaCellWriter& writer = held ? window : plain;
    const int time = writer.Column("TIME");
    const int temp = writer.Column("TEMP");
    writer.Put(time, 0, -1, 1.0);
    writer.Put(temp, 0, 0, 5.0f);
    writer.Put(temp, 0, k_levels, 6.0f);
    std::vector<int> numbers = HvTest::FailureMessages([&] { writer.Put(time, 1, -1, 2.0); });
    EXPECT_EQ(numbers, std::vector<int>({102, 102}));
    writer.Write();
    file.Close();
    EXPECT_EQ(HvTest::NcDumpData(path, "TIME"), "1, 2");
    EXPECT_EQ(HvTest::NcDumpData(path, "TEMP"), "5, _, _, _, _, _, _, _");
  }
}
} // namespace
