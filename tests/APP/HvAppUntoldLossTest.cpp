// What the output cannot hold as the user gave it is said, end to end, each with its first case
// and line: a depth outside DEPTH's range, a record without a depth, a parameter without any
// value, a parameter without a configured fill value, global attributes the format requires, a
// missing flag character. The run goes on and its output shows what the warning says.

#include "HvAppConverterFixture.h"

namespace
{
using Texts = std::vector<std::string>;

// A MEDATLAS file of MedatlasFile's series with a dissolved oxygen column after the salinity, at
// its default value on every line; `values` then replaces text of the data lines (such as a
// temperature followed by the salinity and the default) to give some of them a value.
std::string WithOxygen(const std::vector<Series>& series,
                       const std::vector<std::pair<std::string, std::string>>& values)
{
  std::string text = MedatlasFile(series);
  text = HvStcTools_ReplaceAll(text, "*NB PARAMETERS=06", "*NB PARAMETERS=07");
  text = HvStcTools_ReplaceAll(
      text, "def.=99.999\n*GLOBAL",
      "def.=99.999\n*DOX1 DISSOLVED OXYGEN              (ml/l)                         def.=99.999\n*GLOBAL");
  text = HvStcTools_ReplaceAll(text, "QC FLAGS=111111", "QC FLAGS=1111111");
  text = HvStcTools_ReplaceAll(text, "    PSAL QC\n", "    PSAL    DOX1 QC\n");
  text = HvStcTools_ReplaceAll(text, "  38.480 111111\n", "  38.480  99.999 1111111\n");
  for (const auto& value : values)
    text = HvStcTools_ReplaceAll(text, value.first, value.second);
  return text;
}

// The line of the first occurrence of a text.
long LineOf(const std::string& text, const std::string& what)
{
  const std::size_t at = text.find(what);
  return at == std::string::npos ? 0 : 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
}
} // namespace

TEST_F(HvAppConverterTest, WhatTheOutputCannotHoldAsGivenIsNamed)
{
  constexpr int dfa = 6;
  const std::string odvParameters = HvTest::ReadFile(dir.File("odv-lion.par"));
  const std::string medatlasParameters = HvTest::ReadFile(dir.File("medatlas-lion.par"));
  HvTest::WriteFile(dir.File("no-fill.par"), HvStcTools_ReplaceAll(odvParameters, "_FillValue {99999}\n", ""));
  HvTest::WriteFile(dir.File("no-globals.par"),
                    HvStcTools_ReplaceAll(odvParameters, "include {oceansites-common.par}", ""));
  HvTest::WriteFile(dir.File("oxygen.par"), medatlasParameters +
                                                "dox1 {\nlong_name {dissolved oxygen}\nstandard_name "
                                                "{volume_fraction_of_oxygen_in_sea_water}\n_FillValue {99999}\n}\n");

  std::vector<OdvEntry> aboveWater = TwoSensors(2);
  aboveWater.push_back(At(2, "-2,5", "19,0"));
  aboveWater.push_back(At(3, "-2,5", "19,1"));
  std::vector<OdvEntry> withoutDepth = TwoSensors(5);
  withoutDepth.push_back(At(3, "", "11,9"));
  std::vector<OdvEntry> noTemperature = TwoSensors(2);
  for (OdvEntry& entry : noTemperature)
    entry.temperature.clear();
  std::vector<OdvEntry> gap = TwoSensors(2);
  gap[1].temperature.clear();
  const std::vector<Series> oxygenSeries = {{20, 3000, 2700, {{"000000", "12.000"}, {"010000", "12.100"}}},
                                            {100, 3000, 2700, {{"000000", "10.000"}, {"010000", "10.100"}}}};
  const std::string noOxygen = WithOxygen(oxygenSeries, {});
  std::string shortFlags = MedatlasFile(oxygenSeries);
  shortFlags = HvStcTools_ReplaceAll(shortFlags, "12.100  38.480 111111", "12.100  38.480 11111");

  const struct
  {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::pair<int, std::string>> warnings; // DFA numbers and complements, in order
    const char* variable;                              // then what the output holds
    Texts values;
  } cases[] = {
      {"a sensor above the water line",
       {"odv-lion.par", "in.odv", "odv"},
       OdvFile(aboveWater),
       {{6641, "-2.5 (line 7; values outside : 2)"}},
       "DEPTH",
       {"-2.5", "20", "100"}},
      {"a record without a depth",
       {"odv-lion.par", "in.odv", "odv"},
       OdvFile(withoutDepth),
       {{6642, "line 13 (records left out : 1)"}},
       "TEMP",
       {"12", "10", "12.1", "10.1", "12.2", "10.2", "12.3", "10.3", "12.4", "10.4"}},
      {"an ODV column without any value",
       {"odv-lion.par", "in.odv", "odv"},
       OdvFile(noTemperature),
       {{11520, "TEMP, column Temperature (line : 2)"}},
       "PSAL",
       {"38.48", "38.48", "38.48", "38.48"}},
      {"a MEDATLAS parameter at its default value on every line",
       {"oxygen.par", "in.med", "medatlas"},
       noOxygen,
       {{10640, "DOX1, default value 99.999 (line : " + std::to_string(LineOf(noOxygen, "*DOX1")) + ")"}},
       "TEMP",
       {"12", "10", "12.1", "10.1"}},
      {"no configured fill value",
       {"no-fill.par", "in.odv", "odv"},
       OdvFile(gap),
       {{6645, "deph"}, {6645, "temp"}, {6645, "psal"}},
       "TEMP",
       {"12", "_", "12.1", "10.1"}},
      {"required global attributes left out",
       {"no-globals.par", "in.odv", "odv"},
       OdvFile(TwoSensors(1)),
       {{6646, "data_type, format_version, platform_code, site_code, data_mode"}},
       "TEMP",
       {"12", "10"}},
      {"a missing flag character",
       {"medatlas-lion.par", "in.med", "medatlas", "-no_check"},
       shortFlags,
       {{11601, "PSAL (line : " + std::to_string(LineOf(shortFlags, "38.480 11111\n")) + ")"}},
       "PSAL_QC",
       {"1", "1", "_", "1"}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    HvTest::WriteFile(dir.File(c.args[1]), c.input);
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 3, "out.nc");
    const auto outcome = Convert(args);
    ASSERT_EQ(outcome.status, 0) << c.what << outcome.out << outcome.err;
    std::vector<std::string> messages;
    // Deviations let through are warned of first.
    if (std::find(args.begin(), args.end(), "-no_check") != args.end())
      messages.push_back(InfoMessage(1, 16918));
    for (const auto& w : c.warnings)
      messages.push_back(Message(dfa, w.first, w.second));
    EXPECT_EQ(LogMessages(), messages) << c.what;
    const Elements report = Report(outcome);
    for (const auto& w : c.warnings)
      EXPECT_NE(std::find(report.begin(), report.end(), "warning=" + Error(dfa, w.first) + w.second), report.end())
          << c.what << " " << w.second;
    EXPECT_NE(std::find(report.begin(), report.end(), "status=ok"), report.end()) << c.what;
    EXPECT_EQ(Values(dir.File("out.nc"), c.variable), c.values) << c.what;
  }

  // What each warning says of the output: the empty column and the parameter without any value
  // have no variable; an unconfigured fill value is declared, so readers mask the empty cells; the
  // global attributes left out are missing.
  const struct
  {
    std::vector<std::string> args;
    std::string input;
    const char* present;
    const char* absent;
  } outputs[] = {
      {{"odv-lion.par", "in.odv", "odv"}, OdvFile(noTemperature), "\tfloat PSAL(", "\tfloat TEMP("},
      {{"oxygen.par", "in.med", "medatlas"}, noOxygen, "\tfloat TEMP(", "DOX1"},
      {{"no-fill.par", "in.odv", "odv"}, OdvFile(gap), "\t\tTEMP:_FillValue = 9.96921e+36f ;\n", "99999"},
      {{"no-globals.par", "in.odv", "odv"}, OdvFile(TwoSensors(1)), ":title = ", ":data_type = "},
  };
  for (const auto& o : outputs)
  {
    ClearRun();
    HvTest::WriteFile(dir.File(o.args[1]), o.input);
    ASSERT_EQ(Convert({o.args[0], o.args[1], o.args[2], "out.nc"}).status, 0) << o.present;
    const std::string header = Run("ncdump -h " + dir.File("out.nc"));
    EXPECT_NE(header.find(o.present), std::string::npos) << header;
    EXPECT_EQ(header.find(o.absent), std::string::npos) << header;
  }

  // Control: a parameter with a value in one series only is no parameter without any value.
  ClearRun();
  HvTest::WriteFile(dir.File("in.med"),
                    WithOxygen(oxygenSeries, {{"10.100  38.480  99.999", "10.100  38.480   5.250"}}));
  const auto outcome = Convert({"oxygen.par", "in.med", "medatlas", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(LogMessages(), Texts());
  EXPECT_EQ(Values(dir.File("out.nc"), "DOX1"), (Texts{"_", "_", "_", "5.25"}));
}
