// The depth axis end to end, as moorings give it: sensors added, replaced and redeployed, a 0 m
// sensor listed after a deeper one, a depth that a float does not hold, lines repeated. DEPTH is
// made of the records' depths, each value stands in the column of its own depth, and what has no
// place there is named by its line; depths that make no axis keep every value at its place in its
// profile, DEPH giving each value's depth.

#include "HvAppConverterFixture.h"

namespace
{
// A time of 1 June 2006 at the hour, as MEDATLAS writes it (hhmmss).
std::string MedatlasTime(int hour) { return "0" + std::to_string(hour) + "0000"; }

// The entries as OdvFile writes them, but without the level column (title and fields).
std::string OdvFileWithoutLevelColumn(const std::vector<OdvEntry>& entries)
{
  std::string text = OdvFile(entries);
  text = HvStcTools_ReplaceAll(text, "Depth [m];QV:FLAG;", "");
  for (const OdvEntry& e : entries)
    text = HvStcTools_ReplaceAll(text, e.dateTime + ";1;" + e.depth + ";1;", e.dateTime + ";1;");
  return text;
}

std::vector<std::pair<std::string, std::string>> Samples(int from, int to, const std::string& degrees)
{
  std::vector<std::pair<std::string, std::string>> samples;
  for (int hour = from; hour <= to; ++hour)
    samples.push_back({MedatlasTime(hour), degrees + "." + std::to_string(hour) + "00"});
  return samples;
}

using Texts = std::vector<std::string>;

// Five instruments at 10, 50, 100, 250 and 500 m sampling every ten minutes, each clock a minute
// later than the one above: every date and time holds one record. The temperature of instrument k
// in round r is 10 - k, then r as hundredths.
const int k_instrumentDepths[] = {10, 50, 100, 250, 500};
std::vector<OdvEntry> UnsynchronisedInstruments(int rounds)
{
  std::vector<OdvEntry> entries;
  for (int round = 0; round < rounds; ++round)
    for (int k = 0; k < 5; ++k)
    {
      char time[24];
      std::snprintf(time, sizeof time, "2006-06-01T00:%02d:00", round * 10 + k);
      entries.push_back({"00ZZ", "4,5", "42,5", time, std::to_string(k_instrumentDepths[k]),
                         std::to_string(10 - k) + ",0" + std::to_string(round)});
    }
  return entries;
}
std::vector<Series> UnsynchronisedSeries(int rounds)
{
  std::vector<Series> series;
  for (int k = 0; k < 5; ++k)
  {
    series.push_back({k_instrumentDepths[k], 3000, 2700, {}});
    for (int round = 0; round < rounds; ++round)
    {
      char time[8];
      std::snprintf(time, sizeof time, "00%02d00", round * 10 + k);
      series.back().samples.push_back({time, std::to_string(10 - k) + ".0" + std::to_string(round)});
    }
  }
  return series;
}
// What TEMP holds for them with the axis: each record's value in the column of its instrument.
Texts UnsynchronisedGrid(int rounds)
{
  Texts grid;
  for (int round = 0; round < rounds; ++round)
    for (int k = 0; k < 5; ++k)
      for (int column = 0; column < 5; ++column)
        grid.push_back(column != k ? "_" : std::to_string(10 - k) + (round > 0 ? ".0" + std::to_string(round) : ""));
  return grid;
}

// A pressure sensor: a depth of its own on each of `count` lines, a minute apart (100 + line / 10 m,
// 13 + line / 100 degrees).
std::vector<OdvEntry> DepthPerLine(int count)
{
  std::vector<OdvEntry> entries;
  for (int line = 0; line < count; ++line)
  {
    char time[24];
    char depth[16];
    char temperature[16];
    std::snprintf(time, sizeof time, "2006-06-01T00:%02d:00", line);
    std::snprintf(depth, sizeof depth, "%d,%d", 100 + line / 10, line % 10);
    std::snprintf(temperature, sizeof temperature, "13,%02d", line);
    entries.push_back({"00ZZ", "4,5", "42,5", time, depth, temperature});
  }
  return entries;
}
} // namespace

TEST_F(HvAppConverterTest, DepthAxisOfEveryCommonMooring)
{
  constexpr int dfa = 6;
  std::vector<OdvEntry> repeatedLine = TwoSensors(5);
  repeatedLine.insert(repeatedLine.begin() + 3, repeatedLine[2]); // line 6 repeats line 5
  std::vector<OdvEntry> merged = TwoSensors(5);
  merged.push_back(At(2, "20", "19,9")); // line 13: 02:00 at 20 m again, with another value
  // A depth on the first hour's lines only: the others, most of the file, have none.
  std::vector<OdvEntry> depthOnce = TwoSensors(5);
  for (std::size_t k = 2; k < depthOnce.size(); ++k)
    depthOnce[k].depth = "";
  std::vector<OdvEntry> varying;
  for (int hour = 0; hour < 5; ++hour)
  {
    varying.push_back(At(hour, "20," + std::to_string(hour), "12," + std::to_string(hour)));
    varying.push_back(At(hour, "10" + std::to_string(hour), "10," + std::to_string(hour)));
  }
  // With the axis: the two sensors' values in the columns of their depths, 20 to 20.4 then 100 to 104.
  Texts varyingGrid;
  for (int hour = 0; hour < 5; ++hour)
    for (int column = 0; column < 10; ++column)
      varyingGrid.push_back(column == hour       ? (hour > 0 ? "12." + std::to_string(hour) : "12")
                            : column == 5 + hour ? (hour > 0 ? "10." + std::to_string(hour) : "10")
                                                 : "_");
  Texts perLineTemp;
  Texts perLineDepth;
  for (int line = 0; line < 25; ++line)
  {
    perLineTemp.push_back("13." + std::string(line < 10 ? "0" : "") + std::to_string(line));
    perLineDepth.push_back(std::to_string(100 + line / 10) + (line % 10 > 0 ? "." + std::to_string(line % 10) : ""));
  }
  perLineTemp[0] = "13";
  for (std::string& t : perLineTemp)
    if (t.size() == 5 && t.back() == '0')
      t.pop_back(); // 13.10 prints as 13.1

  const struct
  {
    const char* what;
    const char* format;
    std::string input;
    Texts depth; // empty: no DEPTH at all, LEVEL in its place
    Texts temp;  // TIME by TIME, DEPTH (or LEVEL) by DEPTH
    Texts deph;  // without an axis; with one, every DEPH is its column's DEPTH
    // In report order, each as number and complement; a negative number is that of a report
    // warning's information text, which the log does not get.
    std::vector<std::pair<int, std::string>> warnings;
  } cases[] = {
      {"a 0 m line second within a time",
       "odv",
       OdvFile({At(0, "20", "12,0"), At(0, "0", "14,0"), At(1, "20", "12,1"), At(1, "0", "14,1")}),
       {"0", "20"},
       {"14", "12", "14.1", "12.1"},
       {},
       {}},
      {"a 0 m series second",
       "medatlas",
       MedatlasFile({{20, 3000, 2700, Samples(0, 1, "12")}, {0, 3000, 2700, Samples(0, 1, "14")}}),
       {"0", "20"},
       {"14", "12", "14.1", "12.1"},
       {},
       {}},
      {"a sensor replaced at one depth",
       "medatlas",
       MedatlasFile({{20, 3000, 2700, Samples(0, 1, "12")},
                     {100, 3000, 2700, Samples(0, 3, "10")},
                     {20, 3000, 2700, Samples(2, 3, "12")}}),
       {"20", "100"},
       {"12", "10", "12.1", "10.1", "12.2", "10.2", "12.3", "10.3"},
       {},
       {}},
      {"a redeployment at the same depths",
       "medatlas",
       MedatlasFile({{20, 3000, 2700, Samples(0, 1, "12")},
                     {100, 3000, 2700, Samples(0, 1, "10")},
                     {20, 3000, 2700, Samples(3, 4, "12")},
                     {100, 3000, 2700, Samples(3, 4, "10")}}),
       {"20", "100"},
       {"12", "10", "12.1", "10.1", "12.3", "10.3", "12.4", "10.4"},
       {},
       {}},
      {"a depth that a float does not hold",
       "odv",
       OdvFile({At(0, "10,1", "13,0"), At(0, "50", "11,0"), At(1, "10,1", "13,1"), At(1, "50", "11,1"),
                At(2, "10,1", "13,2"), At(2, "50", "11,2")}),
       {"10.1", "50"},
       {"13", "11", "13.1", "11.1", "13.2", "11.2"},
       {},
       {}},
      {"one repeated line",
       "odv",
       OdvFile(repeatedLine),
       {"20", "100"},
       {"12", "10", "12.1", "10.1", "12.2", "10.2", "12.3", "10.3", "12.4", "10.4"},
       {},
       {{6643, "line 6, the same as line 5 (2006-06-01T01:00:00Z, depth 20); records left out : 1"}}},
      {"one date-time repeated with another value",
       "odv",
       OdvFile(merged),
       {"20", "100"},
       {"12", "10", "12.1", "10.1", "12.2", "10.2", "12.3", "10.3", "12.4", "10.4"},
       {},
       {{6644, "line 13 : DEPH 20, TEMP 19.9, PSAL 38.48 (2006-06-01T02:00:00Z, depth 20); kept, line 7 : DEPH 20, "
               "TEMP 12.2, PSAL 38.48; records left out : 1"}}},
      {"five instruments on clocks of their own: 5 cells a record",
       "odv",
       OdvFile(UnsynchronisedInstruments(3)),
       {"10", "50", "100", "250", "500"},
       UnsynchronisedGrid(3),
       {},
       {}},
      {"five series on clocks of their own",
       "medatlas",
       MedatlasFile(UnsynchronisedSeries(3)),
       {"10", "50", "100", "250", "500"},
       UnsynchronisedGrid(3),
       {},
       {}},
      {"depths varying on every line of five profiles: 5 cells a record",
       "odv",
       OdvFile(varying),
       {"20", "20.1", "20.2", "20.3", "20.4", "100", "101", "102", "103", "104"},
       varyingGrid,
       {},
       {}},
      {"a depth per line from a pressure sensor over 25 lines: 25 cells a record",
       "odv",
       OdvFile(DepthPerLine(25)),
       {},
       perLineTemp,
       perLineDepth,
       {{6640, "25 profiles x 25 distinct depths for 25 records, more than 20 cells a record, and more than 4 "
               "depths for each of the 1 records of the fullest profile"}}},
      {"depths on the first lines only",
       "odv",
       OdvFile(depthOnce),
       {},
       {"12", "10", "12.1", "10.1", "12.2", "10.2", "12.3", "10.3", "12.4", "10.4"},
       {"20", "100", "_", "_", "_", "_", "_", "_", "_", "_"},
       {{6640, "8 of 10 records have values but no depth"}}},
      {"an ODV file without its level column",
       "odv",
       OdvFileWithoutLevelColumn(TwoSensors(5)),
       {},
       {"12", "10", "12.1", "10.1", "12.2", "10.2", "12.3", "10.3", "12.4", "10.4"},
       Texts(10, "0"),
       {{11531, "deph { long_name {Depth} }"},
        {-10903, "Depth"},
        {6640, "5 of 10 records share a depth with an earlier record of their date and time"}}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    const std::string input = std::string("in.") + c.format;
    HvTest::WriteFile(dir.File(input), c.input);
    const auto outcome = Convert({std::string(c.format) + "-lion.par", input, c.format, "out.nc"});
    ASSERT_EQ(outcome.status, 0) << c.what << outcome.out << outcome.err;
    Elements warnings;
    std::vector<std::string> messages;
    for (const auto& w : c.warnings)
    {
      warnings.push_back("warning=" + (w.first < 0 ? Info(dfa, -w.first) : Error(dfa, w.first)) + w.second);
      // Every warning reaches the log, whichever catalogue holds its text.
      messages.push_back(w.first < 0 ? InfoMessage(dfa, -w.first, w.second) : Message(dfa, w.first, w.second));
    }
    warnings.push_back("status=ok");
    const Elements report = Report(outcome);
    ASSERT_GE(report.size(), warnings.size()) << c.what;
    EXPECT_EQ(Elements(report.begin(), report.begin() + static_cast<long>(warnings.size())), warnings) << c.what;
    EXPECT_EQ(LogMessages(), messages) << c.what;

    const std::string out = dir.File("out.nc");
    const Texts temp = Values(out, "TEMP");
    const Texts deph = Values(out, "DEPH");
    const std::string header = Run("ncdump -h " + out);
    if (c.depth.empty())
    {
      // No DEPTH to take for depths: LEVEL, each record's place in its profile, in its place.
      EXPECT_EQ(header.find("DEPTH"), std::string::npos) << c.what << header;
      EXPECT_NE(header.find("float TEMP(TIME, LEVEL) ;"), std::string::npos) << c.what << header;
    }
    const Texts depth = c.depth.empty() ? Texts() : Values(out, "DEPTH");
    EXPECT_EQ(depth, c.depth) << c.what;
    EXPECT_EQ(temp, c.temp) << c.what;
    if (!c.deph.empty())
    {
      EXPECT_EQ(deph, c.deph) << c.what;
      continue;
    }
    // Every cell with a value has its depth, and every depth is that of its column.
    ASSERT_EQ(deph.size(), temp.size()) << c.what;
    for (std::size_t cell = 0; cell < deph.size(); ++cell)
    {
      EXPECT_EQ(deph[cell] == "_", temp[cell] == "_") << c.what << " " << cell;
      if (deph[cell] != "_")
      {
        EXPECT_EQ(deph[cell], depth[cell % depth.size()]) << c.what << " " << cell;
      }
    }
  }
}

// Two instruments on one frame (a CTD and a salinity sensor at 20 m, each on a line of its own):
// their records share a depth but no parameter, so both fill the one column of that depth.
TEST_F(HvAppConverterTest, InstrumentsSideBySideAtOneDepthFillOneColumn)
{
  std::string input = OdvFile({At(0, "20", "12,0"), At(0, "20", ""), At(1, "20", "12,1"), At(1, "20", "")});
  for (const char* temperature : {"12,0", "12,1"})
    input = HvStcTools_ReplaceAll(input, std::string(";") + temperature + ";1;38,480;1\n",
                                  std::string(";") + temperature + ";1;;1\n");
  HvTest::WriteFile(dir.File("in.odv"), input);
  const auto outcome = Convert({"odv-lion.par", "in.odv", "odv", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(LogMessages(), std::vector<std::string>());
  const std::string out = dir.File("out.nc");
  EXPECT_EQ(Values(out, "DEPTH"), (std::vector<std::string>{"20"}));
  EXPECT_EQ(Values(out, "TEMP"), (std::vector<std::string>{"12", "12.1"}));
  EXPECT_EQ(Values(out, "PSAL"), (std::vector<std::string>{"38.48", "38.48"}));
  EXPECT_EQ(Values(out, "DEPH"), (std::vector<std::string>{"20", "20"}));
}

// What the tools that read NetCDF files do with the axis and without it, where they are installed:
// with the axis, a selection by depth gives that depth's values; without it, no tool selects by
// DEPTH at all, so none gives values under a depth they were not measured at.
TEST_F(HvAppConverterTest, ToolsSelectByDepthOnlyOnADepthAxis)
{
  HvTest::WriteFile(dir.File("axis.odv"), OdvFile(UnsynchronisedInstruments(3)));
  HvTest::WriteFile(dir.File("levels.odv"), OdvFile(DepthPerLine(25)));
  for (const char* name : {"axis", "levels"})
  {
    const auto outcome = Convert({"odv-lion.par", std::string(name) + ".odv", "odv", std::string(name) + ".nc"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  }
  const std::string axis = dir.File("axis.nc");
  const std::string levels = dir.File("levels.nc");
  const auto installed = [](const std::string& command) {
    return Run("command -v " + command + " > /dev/null 2>&1 && echo yes") == "yes\n";
  };
  // A command's output (both streams) and its exit status on the last line.
  const auto output = [](const std::string& command) { return Run(command + " 2>&1; echo \"exit=$?\""); };
  int tools = 0;

  // xarray (Debian's python3-xarray): sel by DEPTH, nearest and exact, and a slice of depths.
  std::string python;
  for (const char* candidate : {"/usr/bin/python3", "python3"})
    if (python.empty() &&
        Run(std::string(candidate) + " -c 'import xarray, netCDF4' > /dev/null 2>&1 && echo yes") == "yes\n")
      python = candidate;
  if (!python.empty())
  {
    ++tools;
    HvTest::WriteFile(dir.File("select.py"),
                      "import sys, warnings\n"
                      "warnings.simplefilter('ignore')\n"
                      "import xarray as xr\n"
                      "ds = xr.open_dataset(sys.argv[1])\n"
                      "for name, select in [('nearest', lambda: ds.TEMP.sel(DEPTH=500, method='nearest')),\n"
                      "                     ('exact', lambda: ds.TEMP.sel(DEPTH=500)),\n"
                      "                     ('slice', lambda: ds.sel(DEPTH=slice(0, 50)).TEMP)]:\n"
                      "    try:\n"
                      "        print(name, ' '.join('%g' % v for v in select().values.ravel() if v == v))\n"
                      "    except (KeyError, ValueError, IndexError) as e:\n"
                      "        print(name, type(e).__name__)\n"
                      "print('DEPH <= 101', int(ds.TEMP.where(ds.DEPH <= 101).count()))\n");
    EXPECT_EQ(Run(python + " " + dir.File("select.py") + " " + axis + " 2>&1"),
              "nearest 6 6.01 6.02\nexact 6 6.01 6.02\nslice 10 9 10.01 9.01 10.02 9.02\nDEPH <= 101 9\n");
    EXPECT_EQ(Run(python + " " + dir.File("select.py") + " " + levels + " 2>&1"),
              "nearest KeyError\nexact KeyError\nslice KeyError\nDEPH <= 101 11\n");
  }
  // nco: a hyperslab by DEPTH value.
  if (installed("ncks"))
  {
    ++tools;
    const std::string select = "ncks -H -C -v TEMP -d DEPTH,500.,500. ";
    const std::string kept = output(select + axis);
    EXPECT_NE(kept.find("6.01"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("10.01"), std::string::npos) << kept;
    EXPECT_NE(kept.find("exit=0"), std::string::npos) << kept;
    const std::string none = output(select + levels);
    EXPECT_NE(none.find("dimension DEPTH is not in input file"), std::string::npos) << none;
    EXPECT_EQ(none.find("13.01"), std::string::npos) << none;
  }
  // cdo: the levels it lists, and a level selected.
  if (installed("cdo"))
  {
    ++tools;
    EXPECT_EQ(Run("cdo -s showlevel -selname,TEMP " + axis + " 2> /dev/null"), " 10 50 100 250 500\n");
    const std::string kept = output("cdo -s info -sellevel,500 -selname,TEMP " + axis);
    EXPECT_NE(kept.find("exit=0"), std::string::npos) << kept;
    const std::string none = output("cdo -s info -sellevel,500 -selname,TEMP " + levels);
    EXPECT_NE(none.find("No variables selected"), std::string::npos) << none;
    EXPECT_EQ(none.find("exit=0"), std::string::npos) << none;
  }
  // R's ncdf4: the DEPTH values.
  if (installed("Rscript") && Run("Rscript -e 'library(ncdf4)' > /dev/null 2>&1 && echo yes") == "yes\n")
  {
    ++tools;
    const std::string depth = "Rscript -e 'library(ncdf4); nc <- nc_open(commandArgs(TRUE)[1]); "
                              "cat(tryCatch(ncvar_get(nc, \"DEPTH\"), error = function(e) \"error\"), \"\\n\")' ";
    EXPECT_EQ(Run(depth + axis + " 2> /dev/null"), "10 50 100 250 500 \n");
    EXPECT_EQ(Run(depth + levels + " 2> /dev/null | tail -n 1"), "error \n");
  }
  if (tools == 0)
    GTEST_SKIP() << "none of xarray, ncks, cdo and R's ncdf4 is installed";
}
