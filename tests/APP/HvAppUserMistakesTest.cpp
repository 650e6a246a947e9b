// Everyday mistakes of a first run, end to end: each one fails the run with a message that says
// what to do, or converts with a warning that names what the user gave in vain; never "ok" with
// data silently lost. Control rows keep the roads that must still work.

#include "HvAppConverterFixture.h"

namespace
{
// A parameter file that maps the three columns of OdvFile, with a few global attributes.
const std::string k_columns =
    "temp {\nlong_name {Temperature}\nstandard_name {sea_water_temperature}\n_FillValue {99999}\n}\n"
    "psal {\nlong_name {Salinity}\nstandard_name {sea_water_salinity}\n_FillValue {99999}\n}\n"
    "deph {\nlong_name {Depth}\nstandard_name {depth}\n_FillValue {99999}\n}\n";
// The global attributes every OceanSITES file must have, but site_code, given on its own line.
const std::string k_required = "data_type {OceanSITES time-series data}\nformat_version {1.1}\nplatform_code {LION}\n"
                               "data_mode {R}\n";
const std::string k_parameters = "title {Mooring}\nsite_code {LION}\n" + k_required + k_columns;

std::string CrLf(const std::string& text) { return HvStcTools_ReplaceAll(text, "\n", "\r\n"); }

// One ODV data line of the three columns, for the runs that look at the parameter file.
const std::vector<OdvEntry> k_oneLine = {{"35MF", "4,5", "42,5", "2006-06-01T00:00:00", "20", "13,1"}};

// The warnings of a report's elements whose text begins with start, without "warning=" and start.
Elements Warnings(const Elements& elements, const std::string& start)
{
  const std::string head = "warning=" + start;
  Elements warnings;
  for (const std::string& element : elements)
    if (element.rfind(head, 0) == 0)
      warnings.push_back(element.substr(head.size()));
  return warnings;
}

// The line of the first entry written after k_parameters.
int LineAfterParameters() { return static_cast<int>(std::count(k_parameters.begin(), k_parameters.end(), '\n')) + 1; }

TEST_F(HvAppConverterTest, FirstRunMistakesFailOrWarnAndTheOutputPathFollows)
{
  const std::string input = OdvFile({{"35MF", "4,5", "42,5", "2006-06-01T00:00:00", "20", "13,1"},
                                     {"35MF", "4,5", "42,5", "2006-06-01T00:00:00", "100", "12,9"}});
  // An earlier output, of another input: a run that fails leaves it as it was.
  ASSERT_EQ(Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "earlier.nc"}).status, 0);
  const std::string earlier = HvTest::ReadFile(dir.File("earlier.nc"));

  enum class Before
  {
    none,
    earlier,
    empty
  };
  enum class Conf
  {
    set,
    unset,
    unreadable
  };
  struct Case
  {
    const char* what;
    std::string parameters;
    std::string input;
    Before before;
    int status;
    // The report element that tells of the mistake ("error=...", "warning=..."), or, without a
    // report, the last line on the error stream; empty: the report holds no warning at all.
    std::string expected;
    std::string include = std::string(); // common.par, beside run.par
    Conf conf = Conf::set;
    std::vector<std::string> args = {"run.par", "in.txt", "odv", "out.nc"};
  };
  // A case run with other arguments.
  const auto WithArgs = [](Case c, std::vector<std::string> args) {
    c.args = std::move(args);
    return c;
  };
  const std::string missingLevel = Info(6, 10902) + "deph { long_name {Depth} } for the title Depth [m]";
  const std::string configurationNeeded =
      "it must name the converter's global configuration file (a build writes one: etc/converter.conf in its build "
      "folder)";
  const Case cases[] = {
      {"no column that the parameter file names", "temp {\nlong_name {sea water temperature}\n}\n", input,
       Before::earlier, 255,
       "error=" + Error(6, 11530) +
           "in.txt, line 2 : long_name values : {sea water temperature}; parameter columns : {Depth} {Temperature} "
           "{Salinity}"},
      {"the level column alone", "temp {\nlong_name {sea water temperature}\n}\ndeph {\nlong_name {Depth}\n}\n", input,
       Before::earlier, 255,
       "error=" + Error(6, 11530) +
           "in.txt, line 2 : long_name values : {sea water temperature} {Depth}; parameter columns : {Depth} "
           "{Temperature} {Salinity}"},
      {"a long name that no title holds", HvStcTools_ReplaceAll(k_parameters, "{Salinity}", "{Salinty}"), input,
       Before::none, 0, "warning=" + Error(6, 11531) + "psal { long_name {Salinty} }"},
      {"a long name whose title has no unit", k_parameters, HvStcTools_ReplaceAll(input, "Salinity [psu]", "Salinity"),
       Before::none, 0, "warning=" + Error(6, 11532) + "psal { long_name {Salinity} }"},
      {"an entry that lost its opening brace", "title {Mooring}\nsite_code LION}\n" + k_required + k_columns, input,
       Before::none, 0, "warning=" + Error(1, 16981) + "run.par, line 2 : site_code LION}"},
      {"a brace left over", "title {Mooring}}\nsite_code {LION}\n" + k_required + k_columns, input, Before::none, 0,
       "warning=" + Error(1, 16981) + "run.par, line 1 : }"},
      {"a word lost in the included file", k_parameters + "include {common.par}\n", input, Before::none, 0,
       "warning=" + Error(1, 16981) + "./common.par, line 2 : stray", "# shared\nsummary {x} stray\n"},
      {"a parameter file that ends inside a block", k_parameters + "psal {\nunits {psu}\n", input, Before::earlier, 255,
       "error=" + Error(4, 13) + "run.par, line " + std::to_string(LineAfterParameters())},
      {"an included file that ends inside a block", k_parameters + "include {common.par}\n", input, Before::earlier,
       255, "error=" + Error(4, 13) + "./common.par, line 2", "# shared\nsummary {x\n"},
      // Only one include file is read: the parameter file's last, without the includes it names.
      {"two include files", k_parameters + "include {other.par}\ninclude {common.par}\n", input, Before::none, 0,
       "warning=" + Error(1, 16983) + "other.par", "# shared\nsummary {x}\n"},
      {"an include in the included file", k_parameters + "include {common.par}\n", input, Before::none, 0,
       "warning=" + Error(1, 16983) + "deeper.par", "summary {x}\ninclude {deeper.par}\n"},
      {"metadata that the input file gives", k_parameters + "institution {My institute}\n", input, Before::none, 0,
       "warning=" + Error(1, 16982) + "run.par, line " + std::to_string(LineAfterParameters()) + " : institution"},
      // Told by the reading of the parameter file: a run that fails on the input says it as well.
      {"metadata that the input file gives, an input that fails",
       "institution {My institute}\ntemp {\nlong_name {sea water temperature}\n}\n", input, Before::earlier, 255,
       "warning=" + Error(1, 16982) + "run.par, line 1 : institution"},
      // An entry of a block that reaches no attribute, named with the attribute it is close to.
      {"a misspelt entry of a block",
       HvStcTools_ReplaceAll(k_parameters, "standard_name {sea_water_t", "standard-name {sea_water_t"), input,
       Before::none, 0,
       "warning=" + Error(1, 16986) + "run.par, line 9, block temp : standard-name: did you mean standard_name?"},
      // A block is found by the code in lower case only: another spelling would lose its entries.
      {"a block named in upper case", HvStcTools_ReplaceAll(k_parameters, "temp {", "TEMP {"), input, Before::earlier,
       255, "error=" + Error(1, 16987) + "run.par, line 8 : TEMP"},
      // The include's entries win, as stored parameter files expect, but not without a word.
      {"an entry that the include replaces", k_parameters + "include {common.par}\n", input, Before::none, 0,
       "warning=" + Error(1, 16984) +
           "platform_code : {LION} (run.par, line 5) replaced by {EXAMPLE} (./common.par, line 2)",
       "# shared\nplatform_code {EXAMPLE}\n"},
      {"the position columns the other way round", k_parameters,
       HvStcTools_ReplaceAll(input, "Longitude [degrees_east];Latitude [degrees_north]",
                             "Latitude [degrees_north];Longitude [degrees_east]"),
       Before::earlier, 255,
       "error=" + Error(6, 11533) +
           "in.txt, line 2 : field 4 Latitude [degrees_north], field 5 Longitude [degrees_east]"},
      WithArgs({"the input and the parameter file the other way round", k_parameters, input, Before::earlier, 255,
                "error=" + Error(1, 16985) + "in.txt"},
               {"in.txt", "run.par", "odv", "out.nc"}),
      {"an include file without entries", k_parameters + "include {common.par}\n", input, Before::earlier, 255,
       "error=" + Error(1, 16985) + "./common.par", "# shared: platform_code {X} to come\n"},
      {"an empty input file", k_parameters, "", Before::earlier, 255, "error=" + Error(1, 16989) + "in.txt"},
      {"a tab-separated input file", k_parameters, HvStcTools_ReplaceAll(input, ";", "\t"), Before::earlier, 255,
       "error=" + Error(6, 11534) + "in.txt, line 2"},
      WithArgs({"-no_check before the output", k_parameters, input, Before::earlier, 255,
                "error=" + Error(1, 16988) + "run.par in.txt odv -no_check out.nc"},
               {"run.par", "in.txt", "odv", "-no_check", "out.nc"}),
      // The option taken for the output would have been written as a file of that name.
      WithArgs({"-no_check in the place of the output", k_parameters, input, Before::earlier, 255,
                "error=" + Error(1, 16988) + "run.par in.txt odv -no_check"},
               {"run.par", "in.txt", "odv", "-no_check"}),
      {"no block for the level column", HvStcTools_ReplaceAll(k_parameters, "long_name {Depth}", ""), input,
       Before::none, 0, "warning=" + missingLevel},
      {"HALVENOR_CONF unset", k_parameters, input, Before::earlier, 255,
       "HALVENOR_CONF is not set: " + configurationNeeded, "", Conf::unset},
      {"HALVENOR_CONF naming no file", k_parameters, input, Before::earlier, 255,
       "HALVENOR_CONF names a file that cannot be read (No such file or directory: " + dir.File("none.conf") + "); " +
           configurationNeeded,
       "", Conf::unreadable},
      // Roads that still work, without a warning.
      {"comments, LF", "# Mooring A\n" + k_parameters + "# the shared part\ninclude {common.par}\n# end\n", input,
       Before::earlier, 0, "", "# shared\nsummary {x}\n"},
      {"one include file named twice", k_parameters + "include {common.par}\ninclude {common.par}\n", input,
       Before::none, 0, "", "# shared\nsummary {x}\n"},
      {"an include that repeats an entry's value", k_parameters + "include {common.par}\n", input, Before::none, 0, "",
       "platform_code {LION}\n"},
      {"comments, CRLF", CrLf("# Mooring A\n" + k_parameters + "# the shared part\ninclude {common.par}\n# end\n"),
       input, Before::none, 0, "", CrLf("# shared\nsummary {x}\n")},
      {"an empty output file", k_parameters, input, Before::empty, 0, ""},
  };
  for (const Case& c : cases)
  {
    ClearRun();
    fs::remove(dir.File("common.par"));
    HvTest::WriteFile(dir.File("run.par"), c.parameters);
    if (!c.include.empty())
      HvTest::WriteFile(dir.File("common.par"), c.include);
    HvTest::WriteFile(dir.File("in.txt"), c.input);
    if (c.before != Before::none)
      HvTest::WriteFile(dir.File("out.nc"), c.before == Before::earlier ? earlier : "");
    const std::string none = dir.File("none.conf");
    const Outcome outcome = Convert(c.args, c.conf != Conf::unset, [&] {
      if (c.conf == Conf::unreadable)
        setenv("HALVENOR_CONF", none.c_str(), 1);
    });
    EXPECT_EQ(outcome.status, c.status) << c.what << "\n" << outcome.err;

    if (c.conf != Conf::set)
    {
      EXPECT_TRUE(ReportFiles().empty()) << c.what;
      std::vector<std::string> lines;
      HvStcTools_Split(outcome.err, '\n', lines, 1);
      EXPECT_EQ(lines.empty() ? "" : lines.back(), c.expected) << c.what;
    }
    else
    {
      const Elements elements = Report(outcome);
      const std::string status = c.status == 0 ? "status=ok" : "status=ko";
      EXPECT_EQ(std::count(elements.begin(), elements.end(), status), 1) << c.what;
      if (c.expected.empty())
        EXPECT_TRUE(std::none_of(elements.begin(), elements.end(),
                                 [](const std::string& e) { return e.rfind("warning=", 0) == 0; }))
            << c.what << "\n"
            << HvTest::ReadFile(ReportFiles().at(0));
      else
        EXPECT_NE(std::find(elements.begin(), elements.end(), c.expected), elements.end())
            << c.what << "\n"
            << HvTest::ReadFile(ReportFiles().at(0));
      // Every warning reaches the log as well, whichever catalogue holds its text.
      if (c.expected.rfind("warning=", 0) == 0)
      {
        const auto messages = LogMessages();
        const std::string text = c.expected.substr(std::string("warning=").size());
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
          return m.size() > 9 && m.substr(9) == text;
        })) << c.what;
      }
    }

    EXPECT_FALSE(fs::exists(dir.File("-no_check"))) << c.what;
    // The output path: the new file after a success, as it was after a failure.
    if (c.status == 0)
    {
      const std::string written = HvTest::ReadFile(dir.File("out.nc"));
      EXPECT_EQ(written.substr(0, 3), "CDF") << c.what;
      EXPECT_NE(written, earlier) << c.what;
    }
    else if (c.before == Before::earlier)
      EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), earlier) << c.what;
    else
      EXPECT_FALSE(fs::exists(dir.File("out.nc"))) << c.what;
  }
}

TEST_F(HvAppConverterTest, ParameterFileValuesOfInputFileMetadataAreNamedAndNotWritten)
{
  // Each of the four that the parameter file gives is named once; the output has the input's.
  HvTest::WriteFile(dir.File("run.par"), k_parameters + "wmo_platform_code {9999}\ninstitution {Mine}\n"
                                                        "pi_name {Me}\ncomment {Note}\n");
  HvTest::WriteFile(dir.File("in.txt"), OdvFile(k_oneLine));
  const Outcome outcome = Convert({"run.par", "in.txt", "odv", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  Elements expected;
  int line = LineAfterParameters();
  for (const char* name : {"wmo_platform_code", "institution", "pi_name", "comment"})
    expected.push_back(Error(1, 16982) + "run.par, line " + std::to_string(line++) + " : " + name);
  EXPECT_EQ(Warnings(Report(outcome), ""), expected);
  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  for (const char* expected : {":wmo_platform_code = \"35MF\" ;", ":institution = \" \" ;", ":pi_name = \" \" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
}

TEST_F(HvAppConverterTest, EntriesOfABlockThatReachNoAttributeAreNamedWithTheAttributeTheyAreCloseTo)
{
  // The first day's slips, each named where it stands, in the parameter file or its include; the
  // entries spelt right reach the variable as before.
  HvTest::WriteFile(dir.File("run.par"), k_required + "site_code {LION}\n"
                                                      "temp {\n"
                                                      "long_name {Temperature}\n"
                                                      "unit {degree_Celsius}\n"
                                                      "valid_maximum {35}\n"
                                                      "fillvalue {-999}\n"
                                                      "standard-name {sea_water_temperature}\n"
                                                      "Units {K}\n"
                                                      "colour {red}\n"
                                                      "sensor { depth {20} }\n"
                                                      "valid_min {-2}\n"
                                                      "sensor_mout {mooring line}\n"
                                                      "}\n"
                                                      "temp { colour {blue} }\n"
                                                      "deph { long_name {Depth} _FillValue {99999} }\n"
                                                      "include {common.par}\n");
  HvTest::WriteFile(dir.File("common.par"), "psal {\nlong_name {Salinity}\nstandard_name {sea_water_salinity}\n"
                                            "_FillValue {99999}\nvalid_mini {0}\n}\n");
  HvTest::WriteFile(dir.File("in.txt"), OdvFile(k_oneLine));
  const Outcome outcome = Convert({"run.par", "in.txt", "odv", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Warnings(Report(outcome), Error(1, 16986)),
            (Elements{"run.par, line 8, block temp : unit: did you mean units?",
                      "run.par, line 9, block temp : valid_maximum: did you mean valid_max?",
                      "run.par, line 10, block temp : fillvalue: did you mean _FillValue?",
                      "run.par, line 11, block temp : standard-name: did you mean standard_name?",
                      "run.par, line 12, block temp : Units: did you mean units?",
                      "run.par, line 16, block temp : sensor_mout: did you mean sensor_mount?",
                      "run.par, line 18, block temp : colour",
                      "run.par, line 14, block temp : sensor.depth: did you mean sensor_depth?",
                      "./common.par, line 5, block psal : valid_mini: did you mean valid_min?"}));
  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  for (const char* expected : {"TEMP:long_name = \"Temperature\" ;", "TEMP:valid_min = -2.f ;",
                               "PSAL:standard_name = \"sea_water_salinity\" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  for (const char* absent : {"TEMP:units", "TEMP:valid_max", "PSAL:valid_min"})
    EXPECT_EQ(header.find(absent), std::string::npos) << absent << "\n" << header;
}
// The README's first conversion has the user change, in the two copied example files, every entry
// under a "# Yours" comment: done so, the output carries none of the example's metadata.
TEST_F(HvAppConverterTest, TheExampleEntriesMarkedYoursAreAllTheExampleMetadata)
{
  // Each entry from a "# Yours" comment down to the next comment line gets the value "mine <name>".
  const auto madeYours = [](const std::string& text) {
    std::vector<std::string> lines;
    HvStcTools_Split(text, '\n', lines, 0);
    std::string mine;
    enum
    {
      other,
      marked,
      entries
    } at = other;
    for (std::string line : lines)
    {
      if (line.rfind("# Yours", 0) == 0)
        at = marked;
      else if (line.rfind('#', 0) == 0)
        at = at == marked ? marked : other;
      else if (at != other && !line.empty())
      {
        at = entries;
        const std::string name = line.substr(0, line.find(' '));
        line = name + " {mine " + name + "}";
      }
      mine += line + "\n";
    }
    return mine;
  };
  fs::create_directory(dir.File("mine"));
  for (const char* name : {"odv-lion.par", "oceansites-common.par"})
    HvTest::WriteFile(dir.File(std::string("mine/") + name), madeYours(HvTest::ReadFile(dir.File(name))));
  const Outcome outcome = Convert({"mine/odv-lion.par", "odv-lion.txt", "odv", "mine/data.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Nothing given in vain: no warning at all.
  EXPECT_EQ(Warnings(Report(outcome), ""), Elements()) << outcome.out;
  std::vector<std::string> lines;
  HvStcTools_Split(Run("ncdump -h " + dir.File("mine/data.nc")), '\n', lines, 1);
  int globals = 0;
  for (const std::string& line : lines)
  {
    if (line.rfind("\t\t:", 0) != 0)
      continue;
    ++globals;
    const std::string lower = HvStcTools_ToLower(line);
    EXPECT_EQ(lower.find("lion"), std::string::npos) << line;
    EXPECT_EQ(lower.find("example"), std::string::npos) << line;
  }
  EXPECT_GT(globals, 30);
  for (const char* name : {"platform_code", "site_code", "title", "contact", "distribution_statement"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t:" + std::string(name) + " = \"mine " + name + "\" ;"),
              lines.end())
        << name;
}

} // namespace
