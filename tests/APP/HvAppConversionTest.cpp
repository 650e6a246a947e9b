// Conversions end to end: what each input gives in the output, the report and the log, and the
// inputs that fail the run.

#include "HvAppConverterFixture.h"

namespace
{
TEST_F(HvAppConverterTest, MedatlasFileThatChecksCleanIsConverted)
{
  const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(
      Report(outcome),
      (Elements{"status=ok", "input_type=medatlas", "wmo_platform_code=35MF", "institution=EXAMPLE MARINE INSTITUTE",
                "time_coverage_start=2006-06-01T00:00:00Z", "time_coverage_end=2006-06-01T03:00:00Z", "profile_count=4",
                "parameter=DEPH", "parameter=TEMP", "parameter=PSAL"}));
  EXPECT_EQ(LogMessages(), std::vector<std::string>());

  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  for (const char* expected :
       {"TIME = UNLIMITED ; // (4 currently)", "DEPTH = 2 ;", "LATITUDE = 4 ;", "float TEMP(TIME, DEPTH) ;",
        "TEMP:long_name = \"sea water temperature\" ;", "byte PSAL_QC(TIME, DEPTH) ;", "char DEPH_DM(TIME, DEPTH) ;",
        ":wmo_platform_code = \"35MF\" ;", ":institution = \"EXAMPLE MARINE INSTITUTE\" ;",
        ":pi_name = \"Pat EXAMPLE\" ;",
        ":comment = \"Hand-written example: two sensors of one mooring, four hourly samples.\\n\",",
        ":site_code = \"LION\" ;", ":title = \"LION mooring, example currentmeter time series\" ;", ":id = \"out\" ;",
        ":geospatial_lat_min = \"42.5\" ;", ":geospatial_vertical_max = \"100\" ;",
        ":time_coverage_end = \"2006-06-01T03:00:00Z\" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  // The parameter file's value never reaches the output: the input file's does.
  EXPECT_EQ(header.find("wmo_platform_code = \" \""), std::string::npos);

  EXPECT_EQ(Values(dir.File("out.nc"), "DEPTH"), (std::vector<std::string>{"20", "100"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TIME"),
            (std::vector<std::string>{"20605", "20605.0416666667", "20605.0833333333", "20605.125"}));
  // The 03:00 temperature at 20 m is the default value: missing, neither value nor flag.
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP"),
            (std::vector<std::string>{"13.21", "13.05", "13.25", "13.06", "13.19", "13.04", "_", "13.045"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP_QC"), (std::vector<std::string>{"1", "1", "1", "1", "4", "1", "_", "2"}));
}

// A zone file of its own in the form of the system's (TZif, version 1): UTC that counts `leap`
// leap seconds from 1972-07-01 on, all at once, as zones such as right/UTC count theirs.
void WriteLeapSecondZone(const std::string& path, std::int32_t leap)
{
  std::string file = std::string("TZif") + std::string(16, '\0');
  const auto put = [&file](std::int32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      file += static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF);
  };
  // Counts: UT/local and standard/wall indicators, leap seconds, transitions, local time types,
  // characters of the abbreviations.
  for (const std::int32_t count : {0, 0, 1, 0, 1, 4})
    put(count);
  put(0);                       // the one type: UTC offset 0,
  file += std::string(2, '\0'); // no daylight saving, abbreviation at 0
  file += std::string("UTC", 4);
  put(78796800); // 1972-07-01T00:00:00Z
  put(leap);
  HvTest::WriteFile(path, file);
}

// The seconds since 1970 of a date matched by a regular expression: order gives the groups
// (counted from 0 after the whole match) of the year, month, day, hour, minute and second; -1 when
// there is no match.
std::time_t SecondsOfDate(const std::smatch& date, const std::array<int, 6>& order)
{
  if (date.empty())
    return -1;
  int fields[6];
  for (int i = 0; i < 6; ++i)
    fields[i] = std::stoi(date[order[i] + 1]);
  std::tm shown{};
  shown.tm_year = fields[0] - 1900;
  shown.tm_mon = fields[1] - 1;
  shown.tm_mday = fields[2];
  shown.tm_hour = fields[3];
  shown.tm_min = fields[4];
  shown.tm_sec = fields[5];
  return timegm(&shown);
}

TEST_F(HvAppConverterTest, DatesAreUtcWhateverTheZoneOfTheMachine)
{
  // Nine hours east of UTC, and a zone that counts 1000 leap seconds: a date taken or shown in
  // the machine's zone, or broken down by a library that counts them, would move.
  WriteLeapSecondZone(dir.File("leap.tzif"), 1000);
  for (const std::string& zone : {std::string("Asia/Tokyo"), ":" + dir.File("leap.tzif")})
  {
    SCOPED_TRACE(zone);
    ClearRun();
    const std::time_t before = std::time(nullptr);
    const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, true,
                                 [&zone] { setenv("TZ", zone.c_str(), 1); });
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(outcome.status, 0) << outcome.err;

    std::smatch date;
    std::regex_search(outcome.out, date, std::regex(R"(<date>(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)</date>)"));
    const std::time_t started = SecondsOfDate(date, {2, 1, 0, 3, 4, 5});
    EXPECT_LE(before, started) << outcome.out.substr(0, 400);
    EXPECT_LE(started, after) << outcome.out.substr(0, 400);

    const Elements report = Report(outcome);
    EXPECT_NE(std::find(report.begin(), report.end(), "time_coverage_start=2006-06-01T00:00:00Z"), report.end());
    EXPECT_NE(std::find(report.begin(), report.end(), "time_coverage_end=2006-06-01T03:00:00Z"), report.end());
    EXPECT_EQ(Values(dir.File("out.nc"), "TIME"),
              (std::vector<std::string>{"20605", "20605.0416666667", "20605.0833333333", "20605.125"}));
    // The dates that the file states: its time coverage, and when it was written.
    const std::string header = Run("ncdump -h " + dir.File("out.nc"));
    for (const char* expected :
         {":time_coverage_start = \"2006-06-01T00:00:00Z\" ;", ":time_coverage_end = \"2006-06-01T03:00:00Z\" ;"})
      EXPECT_NE(header.find(expected), std::string::npos) << expected;
    const std::regex written(R"(:(date_update|history) = "(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z)");
    int found = 0;
    for (std::sregex_iterator at(header.begin(), header.end(), written), end; at != end; ++at, ++found)
    {
      const std::time_t stated = SecondsOfDate(*at, {1, 2, 3, 4, 5, 6});
      EXPECT_LE(before, stated) << at->str();
      EXPECT_LE(stated, after) << at->str();
    }
    EXPECT_EQ(found, 2) << header;
  }
}

TEST_F(HvAppConverterTest, MedatlasLayoutDeviationsFailTheRunUnlessLetThrough)
{
  std::string text = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  text.replace(text.find("Project="), 8, "Projekt=");
  text.replace(text.find("Availability=P"), 14, "Availability=X");
  HvTest::WriteFile(dir.File("deviant.txt"), text);
  const auto line = [](const std::string& number) {
    return HvStcTools_ReplaceAll(Info(6, 10601), "#LINENUMBER#", number);
  };
  const std::string deviation = Info(1, 16917) + "=";
  const Elements deviations = {deviation + line("4") + Info(6, 10605) + "Project=",
                               deviation + line("5") + Info(6, 10606) + "X"};

  const auto failed = Convert({"medatlas-lion.par", "deviant.txt", "medatlas", "out.nc"});
  EXPECT_EQ(failed.status, 255);
  Elements expected = {"error=" + Error(1, 16914)};
  expected.insert(expected.end(), deviations.begin(), deviations.end());
  expected.push_back("status=ko");
  EXPECT_EQ(Report(failed), expected);
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{Message(1, 16914), Message(1, 16915), Message(1, 16911), Message(1, 16909)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));

  // Let through (the option may be given twice): a warning, the deviations, a normal run.
  fs::remove(ReportFiles()[0]);
  const auto through = Convert({"medatlas-lion.par", "deviant.txt", "medatlas", "out.nc", "-no_check", "-no_check"});
  EXPECT_EQ(through.status, 0) << through.err;
  const Elements report = Report(through);
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[0], "warning=" + Info(1, 16918));
  EXPECT_EQ(Elements(report.begin() + 1, report.begin() + 3), deviations);
  EXPECT_EQ(report[3], "status=ok");
  // The warning reaches the log too, as every warning does: the run's only message there.
  const auto messages = LogMessages();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages.back(), InfoMessage(1, 16918));
  EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find("TIME = UNLIMITED ; // (4 currently)"), std::string::npos);
}

TEST_F(HvAppConverterTest, OdvFileIsConverted)
{
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "odv.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The ODV file has no institution: a single blank stands for it.
  EXPECT_EQ(Report(outcome), (Elements{"status=ok", "input_type=odv", "wmo_platform_code=35MF",
                                       "institution= ", "time_coverage_start=2006-06-01T00:00:00Z",
                                       "time_coverage_end=2006-06-01T03:00:00Z", "profile_count=4", "parameter=DEPH",
                                       "parameter=TEMP", "parameter=PSAL"}));
  EXPECT_EQ(LogMessages(), std::vector<std::string>());
  const std::string header = Run("ncdump -h " + dir.File("odv.nc"));
  for (const char* expected : {k_odvExampleTime.c_str(), "DEPTH = 2 ;", ":institution = \" \" ;",
                               "TEMP:long_name = \"Temperature\" ;", ":id = \"odv\" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  // The two examples hold the same profiles: the ODV file's values and flags are the MEDATLAS file's.
  ASSERT_EQ(Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "medatlas.nc"}).status, 0);
  for (const char* variable : {"TIME", "DEPTH", "LATITUDE", "LONGITUDE", "DEPH", "TEMP", "TEMP_QC", "PSAL", "PSAL_QC"})
    EXPECT_EQ(Values(dir.File("odv.nc"), variable), Values(dir.File("medatlas.nc"), variable)) << variable;
  EXPECT_EQ(Values(dir.File("odv.nc"), "TEMP"),
            (std::vector<std::string>{"13.21", "13.05", "13.25", "13.06", "13.19", "13.04", "_", "13.045"}));
}

// A parameter file that names every attribute, in an order of its own with a value of its own:
// each attribute lands under its own name, in the order of the file layout, and the values that
// the input or the writing give replace the configured ones.
TEST_F(HvAppConverterTest, EveryConfiguredAttributeIsWrittenUnderItsNameInTheLayoutOrder)
{
  HvTest::WriteFile(dir.File("every.par"), "qc_manual {g39 qc_manual}\n"
                                           "update_interval {g38 update_interval}\n"
                                           "citation {g37 citation}\n"
                                           "distribution_statement {g36 distribution_statement}\n"
                                           "pi_name {g35 pi_name}\n"
                                           "data_assembly_center {g34 data_assembly_center}\n"
                                           "author {g33 author}\n"
                                           "contact {g32 contact}\n"
                                           "institution_references {g31 institution_references}\n"
                                           "time_coverage_end {g30 configured}\n"
                                           "time_coverage_start {g29 configured}\n"
                                           "geospatial_vertical_max {g28 configured}\n"
                                           "geospatial_vertical_min {g27 configured}\n"
                                           "geospatial_lon_max {g26 configured}\n"
                                           "geospatial_lon_min {g25 configured}\n"
                                           "geospatial_lat_max {g24 configured}\n"
                                           "geospatial_lat_min {g23 configured}\n"
                                           "area {g22 area}\n"
                                           "cdm_data_type {g21 cdm_data_type}\n"
                                           "id {g20 configured}\n"
                                           "naming_authority {g19 naming_authority}\n"
                                           "summary {g18 summary}\n"
                                           "title {g17 title}\n"
                                           "netcdf_version {g16 netcdf_version}\n"
                                           "conventions {g15 conventions}\n"
                                           "comment {g14 comment}\n"
                                           "references {g13 references}\n"
                                           "quality_index {g12 quality_index}\n"
                                           "quality_control_indicator {g11 quality_control_indicator}\n"
                                           "data_mode {g10 data_mode}\n"
                                           "history {g09 configured}\n"
                                           "source {g08 source}\n"
                                           "wmo_platform_code {g07 wmo_platform_code}\n"
                                           "site_code {g06 site_code}\n"
                                           "institution {g05 institution}\n"
                                           "date_update {g04 configured}\n"
                                           "platform_code {g03 platform_code}\n"
                                           "format_version {g02 format_version}\n"
                                           "data_type {g01 data_type}\n"
                                           "temp {\n"
                                           "DM_indicator {R}\n"
                                           "cell_methods {TIME: point}\n"
                                           "resolution {0.001}\n"
                                           "precision {0.002}\n"
                                           "accuracy {0.003}\n"
                                           "uncertainty {0.004}\n"
                                           "ancillary_variables {TEMP_QC}\n"
                                           "sensor_orientation {downward}\n"
                                           "sensor_mount {mounted_on_mooring_line}\n"
                                           "sensor_depth {20}\n"
                                           "comment {temperature sensor}\n"
                                           "valid_max {40}\n"
                                           "valid_min {-2}\n"
                                           "QC_procedure {5}\n"
                                           "_FillValue {99999}\n"
                                           "units {degree_Celsius}\n"
                                           "standard_name {sea_water_temperature}\n"
                                           "long_name {Temperature}\n"
                                           "}\n"
                                           "deph {\n"
                                           "long_name {Depth}\n"
                                           "standard_name {depth}\n"
                                           "units {meters}\n"
                                           "}\n");
  HvTest::WriteFile(dir.File("every.txt"),
                    "//ODV Spreadsheet V4.0\n"
                    "Cruise;Station;Type;mon/day/yr;Longitude [degrees_east];Latitude [degrees_north];Bot. Depth [m];"
                    "hh:mm;QV:ODV;yyyy-mm-ddThh:mm:ss;QV:FLAG;Depth [m];QV:FLAG;Temperature [degC];QV:FLAG\n"
                    "35MF;LION;C;06/01/2006;4,6667;42,5;2350;00:00;0;2006-06-01T00:00:00;1;20;1;13,21;1\n");
  const auto outcome = Convert({"every.par", "every.txt", "odv", "every.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string header = HvTest::WithoutWriteTimes(Run("ncdump -h " + dir.File("every.nc")));
  const std::string expected =
      std::string() +
      "netcdf every {\n"
      "dimensions:\n"
      "\tTIME = UNLIMITED ; // (1 currently)\n"
      "\tDEPTH = 1 ;\n"
      "\tLATITUDE = 1 ;\n"
      "\tLONGITUDE = 1 ;\n"
      "\tPOSITION = 1 ;\n"
      "variables:\n" +
      HvTest::CoordinateVariables() +
      "\tfloat DEPH(TIME, DEPTH) ;\n"
      "\t\tDEPH:long_name = \"Depth\" ;\n"
      "\t\tDEPH:standard_name = \"depth\" ;\n"
      "\t\tDEPH:units = \"meters\" ;\n"
      "\t\tDEPH:_FillValue = 9.96921e+36f ;\n" // none configured: the library's default, declared
      "\tbyte DEPH_QC(TIME, DEPTH) ;\n" +
      HvTest::QualityAttributes("DEPH_QC") + "\tchar DEPH_DM(TIME, DEPTH) ;\n" + HvTest::ModeAttributes("DEPH_DM") +
      "\tfloat TEMP(TIME, DEPTH) ;\n"
      "\t\tTEMP:long_name = \"Temperature\" ;\n"
      "\t\tTEMP:standard_name = \"sea_water_temperature\" ;\n"
      "\t\tTEMP:units = \"degree_Celsius\" ;\n"
      "\t\tTEMP:_FillValue = 99999.f ;\n"
      "\t\tTEMP:QC_procedure = 5b ;\n"
      "\t\tTEMP:valid_min = -2.f ;\n"
      "\t\tTEMP:valid_max = 40.f ;\n"
      "\t\tTEMP:comment = \"temperature sensor\" ;\n"
      "\t\tTEMP:sensor_depth = 20.f ;\n"
      "\t\tTEMP:sensor_mount = \"mounted_on_mooring_line\" ;\n"
      "\t\tTEMP:sensor_orientation = \"downward\" ;\n"
      "\t\tTEMP:ancillary_variables = \"TEMP_QC\" ;\n"
      "\t\tTEMP:uncertainty = 0.004f ;\n"
      "\t\tTEMP:accuracy = 0.003f ;\n"
      "\t\tTEMP:precision = 0.002f ;\n"
      "\t\tTEMP:resolution = 0.001f ;\n"
      "\t\tTEMP:cell_methods = \"TIME: point\" ;\n"
      "\t\tTEMP:DM_indicator = \"R\" ;\n"
      "\tbyte TEMP_QC(TIME, DEPTH) ;\n" +
      HvTest::QualityAttributes("TEMP_QC") + "\tchar TEMP_DM(TIME, DEPTH) ;\n" + HvTest::ModeAttributes("TEMP_DM") +
      "\n"
      "// global attributes:\n"
      "\t\t:data_type = \"g01 data_type\" ;\n"
      "\t\t:format_version = \"g02 format_version\" ;\n"
      "\t\t:platform_code = \"g03 platform_code\" ;\n"
      "\t\t:date_update = \"<now>\" ;\n"
      "\t\t:institution = \" \" ;\n"
      "\t\t:site_code = \"g06 site_code\" ;\n"
      "\t\t:wmo_platform_code = \"35MF\" ;\n"
      "\t\t:source = \"g08 source\" ;\n"
      "\t\t:history = \"<now> : Creation\" ;\n"
      "\t\t:data_mode = \"g10 data_mode\" ;\n"
      "\t\t:quality_control_indicator = \"g11 quality_control_indicator\" ;\n"
      "\t\t:quality_index = \"g12 quality_index\" ;\n"
      "\t\t:references = \"g13 references\" ;\n"
      "\t\t:comment = \" \" ;\n"
      "\t\t:conventions = \"g15 conventions\" ;\n"
      "\t\t:netcdf_version = \"g16 netcdf_version\" ;\n"
      "\t\t:title = \"g17 title\" ;\n"
      "\t\t:summary = \"g18 summary\" ;\n"
      "\t\t:naming_authority = \"g19 naming_authority\" ;\n"
      "\t\t:id = \"every\" ;\n"
      "\t\t:cdm_data_type = \"g21 cdm_data_type\" ;\n"
      "\t\t:area = \"g22 area\" ;\n"
      "\t\t:geospatial_lat_min = \"42.5\" ;\n"
      "\t\t:geospatial_lat_max = \"42.5\" ;\n"
      "\t\t:geospatial_lon_min = \"4.6667\" ;\n"
      "\t\t:geospatial_lon_max = \"4.6667\" ;\n"
      "\t\t:geospatial_vertical_min = \"20\" ;\n"
      "\t\t:geospatial_vertical_max = \"20\" ;\n"
      "\t\t:time_coverage_start = \"2006-06-01T00:00:00Z\" ;\n"
      "\t\t:time_coverage_end = \"2006-06-01T00:00:00Z\" ;\n"
      "\t\t:institution_references = \"g31 institution_references\" ;\n"
      "\t\t:contact = \"g32 contact\" ;\n"
      "\t\t:author = \"g33 author\" ;\n"
      "\t\t:data_assembly_center = \"g34 data_assembly_center\" ;\n"
      "\t\t:pi_name = \" \" ;\n"
      "\t\t:distribution_statement = \"g36 distribution_statement\" ;\n"
      "\t\t:citation = \"g37 citation\" ;\n"
      "\t\t:update_interval = \"g38 update_interval\" ;\n"
      "\t\t:qc_manual = \"g39 qc_manual\" ;\n"
      "}\n";
  EXPECT_EQ(header, expected);
}

// The second series starts before the first one and lies deeper, at another position: the output
// is in date-time order, each value at its date-time and depth, and the bounds hold every stored
// position and depth (178.4535 would lie outside six significant digits).
TEST_F(HvAppConverterTest, SeriesStartingEarlierAreWrittenInDateTimeOrderWithinTheirBounds)
{
  const std::vector<Series> series = {
      {20, 3001, 2700, {{"020000", "13.100"}, {"030000", "13.200"}, {"040000", "13.300"}}},
      {100, 2950, 2721, {{"000000", "12.000"}, {"010000", "12.100"}, {"020000", "12.200"}, {"030000", "12.300"}}},
  };
  HvTest::WriteFile(dir.File("two.txt"), MedatlasFile(series));
  const auto outcome = Convert({"medatlas-lion.par", "two.txt", "medatlas", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_GE(report.size(), 8u);
  // The two series stand apart: the profiles they share keep the first one's position, as said.
  EXPECT_EQ(Elements(report.begin(), report.begin() + 8),
            (Elements{"warning=" + Error(6, 10642) +
                          "line 35 : latitude 42.4916667, longitude 178.4535; 2006-06-01T02:00:00Z : latitude "
                          "42.5001667, longitude 178.45 (records : 2)",
                      "status=ok", "input_type=medatlas", "wmo_platform_code=00ZZ",
                      "institution=EXAMPLE MARINE INSTITUTE", "time_coverage_start=2006-06-01T00:00:00Z",
                      "time_coverage_end=2006-06-01T04:00:00Z", "profile_count=5"}));

  const std::string out = dir.File("out.nc");
  const auto floats = [&](const std::string& variable) {
    std::vector<float> values;
    for (const std::string& v : Values(out, variable, "-p 9,17"))
      values.push_back(v == "_" ? NAN : std::strtof(v.c_str(), nullptr));
    return values;
  };
  // TIME strictly increasing, one hour apart from midnight (20605 days after 1950-01-01).
  std::vector<double> time;
  for (const std::string& v : Values(out, "TIME", "-p 9,17"))
    time.push_back(std::strtod(v.c_str(), nullptr));
  ASSERT_EQ(time.size(), 5u);
  for (std::size_t i = 0; i < time.size(); ++i)
    EXPECT_NEAR(time[i], 20605 + i / 24.0, 1e-9) << i;

  // Each value at its date-time and depth, and nothing more.
  const std::vector<float> depth = floats("DEPTH");
  const std::vector<float> temp = floats("TEMP");
  const std::vector<float> deph = floats("DEPH");
  ASSERT_EQ(depth.size(), 2u);
  ASSERT_EQ(temp.size(), time.size() * depth.size());
  ASSERT_EQ(deph.size(), temp.size());
  std::size_t written = 0;
  for (const Series& s : series)
    for (const auto& sample : s.samples)
    {
      const std::size_t i = static_cast<std::size_t>(SecondsOf(sample.first) / 3600);
      const auto k = std::find(depth.begin(), depth.end(), static_cast<float>(s.depth)) - depth.begin();
      ASSERT_LT(k, 2) << s.depth;
      const std::size_t cell = i * depth.size() + static_cast<std::size_t>(k);
      EXPECT_EQ(temp[cell], std::strtof(sample.second.c_str(), nullptr)) << sample.first << " at " << s.depth;
      EXPECT_EQ(deph[cell], s.depth) << sample.first << " at " << s.depth;
      ++written;
    }
  const auto defined = std::count_if(temp.begin(), temp.end(), [](float v) { return !std::isnan(v); });
  EXPECT_EQ(static_cast<std::size_t>(defined), written);

  // Positions from the first series that reached each date-time; the bounds read back as floats
  // hold every stored position and depth, the extremes exactly.
  EXPECT_EQ(floats("LONGITUDE"), (std::vector<float>{178.4535f, 178.4535f, 178.45f, 178.45f, 178.45f}));
  const std::string header = Run("ncdump -h " + out);
  const auto bound = [&](const std::string& name) {
    const std::regex attribute(":" + name + " = \"([^\"]*)\"");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(header, m, attribute)) << name;
    return std::strtof(m[1].str().c_str(), nullptr);
  };
  const struct
  {
    const char* variable;
    const char* minimum;
    const char* maximum;
  } axes[] = {{"LATITUDE", "geospatial_lat_min", "geospatial_lat_max"},
              {"LONGITUDE", "geospatial_lon_min", "geospatial_lon_max"},
              {"DEPTH", "geospatial_vertical_min", "geospatial_vertical_max"}};
  for (const auto& axis : axes)
  {
    const std::vector<float> values = floats(axis.variable);
    EXPECT_EQ(bound(axis.minimum), *std::min_element(values.begin(), values.end())) << axis.minimum;
    EXPECT_EQ(bound(axis.maximum), *std::max_element(values.begin(), values.end())) << axis.maximum;
  }
  EXPECT_NE(header.find(":geospatial_lon_max = \"178.4535\" ;"), std::string::npos) << header;
}

// A time series has no place for a value without a time: the profile of the impossible dates (the
// readers gather them into one) is left out with a warning that counts it and its records, so
// TIME holds no fill value and the time coverage and profile count are those of the file.
TEST_F(HvAppConverterTest, UndatedProfilesAreLeftOutWithAWarning)
{
  const auto entry = [](const std::string& dateTime, const std::string& temperature) {
    return OdvEntry{"00ZZ", "4,5", "42,5", dateTime, "20", temperature};
  };
  HvTest::WriteFile(dir.File("undated.txt"),
                    OdvFile({entry("2006-02-30T00:00:00", "9,9"), entry("2006-06-01T01:00:00", "13,2"),
                             entry("2006-02-31T05:00:00", "9,8"), entry("2006-06-01T00:00:00", "13,1")}));
  std::string medatlas = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  medatlas = HvStcTools_ReplaceAll(medatlas, "2006 06 01 010000", "2006 02 30 010000");
  HvTest::WriteFile(dir.File("undated.med"), medatlas);

  const struct
  {
    std::vector<std::string> args;
    const char* records;
    std::vector<std::string> time;
    const char* end;
  } cases[] = {
      {{"odv-lion.par", "undated.txt", "odv", "out.nc"}, "2", {"20605", "20605.0416666667"}, "2006-06-01T01:00:00Z"},
      {{"medatlas-lion.par", "undated.med", "medatlas", "out.nc"},
       "2",
       {"20605", "20605.0833333333", "20605.125"},
       "2006-06-01T03:00:00Z"},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    const auto outcome = Convert(c.args);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The first undated line is named: the line of the first impossible date in the input.
    const std::string text = HvTest::ReadFile(dir.File(c.args[1]));
    const std::size_t at = text.find(c.args[2] == "odv" ? "2006-02-30" : "2006 02 30");
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    const std::string counts =
        std::string("1 (records : ") + c.records + "); first undated line : " + std::to_string(line);
    const Elements report = Report(outcome);
    ASSERT_GE(report.size(), 8u);
    EXPECT_EQ(Elements(report.begin(), report.begin() + 2),
              (Elements{"warning=" + Error(1, 16950) + counts, "status=ok"}));
    EXPECT_EQ(Elements(report.begin() + 5, report.begin() + 8),
              (Elements{"time_coverage_start=2006-06-01T00:00:00Z", std::string("time_coverage_end=") + c.end,
                        "profile_count=" + std::to_string(c.time.size())}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16950, counts)}));
    EXPECT_EQ(Values(dir.File("out.nc"), "TIME"), c.time) << c.args[1];
    const std::string header = Run("ncdump -h " + dir.File("out.nc"));
    EXPECT_NE(header.find(":time_coverage_start = \"2006-06-01T00:00:00Z\" ;"), std::string::npos) << header;
  }

  // Only undated profiles: nothing to write, a numbered failure.
  HvTest::WriteFile(dir.File("undated.txt"),
                    OdvFile({entry("2006-02-30T00:00:00", "9,9"), entry("2006-02-31T05:00:00", "9,8")}));
  ClearRun();
  const auto outcome = Convert({"odv-lion.par", "undated.txt", "odv", "out.nc"});
  EXPECT_EQ(outcome.status, 255);
  const std::string counts = "1 (records : 2); first undated line : 3";
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16951) + counts, "status=ko"}));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16951, counts), Message(1, 16919), Message(1, 16911),
                                                     Message(1, 16909)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));
}

// Sensors listed out of depth order (100, 20, 500 m), the 20 m one starting an hour later: DEPTH
// increases, as CF wants of a coordinate, and every value stands in the column of its own depth,
// where DEPH gives that column's depth. The temperatures are made of both: depth / 20 + hour.
TEST_F(HvAppConverterTest, SensorsListedOutOfDepthOrderGiveAnIncreasingDepthAxis)
{
  const int depths[] = {100, 20, 500};
  const auto hours = [](int depth) { return depth == 20 ? std::vector<int>{1, 2} : std::vector<int>{0, 1, 2}; };
  const auto temperature = [](int depth, int hour) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.000", depth / 20 + hour);
    return std::string(text);
  };
  std::vector<Series> series;
  for (int depth : depths)
  {
    series.push_back({depth, 3000, 2700, {}});
    for (int hour : hours(depth))
      series.back().samples.push_back({"0" + std::to_string(hour) + "0000", temperature(depth, hour)});
  }
  HvTest::WriteFile(dir.File("sensors.med"), MedatlasFile(series));
  std::vector<OdvEntry> entries;
  for (int hour = 0; hour < 3; ++hour)
    for (int depth : depths)
      if (hour > 0 || depth != 20)
        entries.push_back({"00ZZ", "4,5", "42,5", "2006-06-01T0" + std::to_string(hour) + ":00:00",
                           std::to_string(depth), temperature(depth, hour)});
  HvTest::WriteFile(dir.File("sensors.txt"), OdvFile(entries));

  for (const auto& args : {std::vector<std::string>{"medatlas-lion.par", "sensors.med", "medatlas", "out.nc"},
                           std::vector<std::string>{"odv-lion.par", "sensors.txt", "odv", "out.nc"}})
  {
    ClearRun();
    const auto outcome = Convert(args);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(LogMessages(), std::vector<std::string>()) << args[1];
    const std::string out = dir.File("out.nc");
    EXPECT_EQ(Values(out, "DEPTH"), (std::vector<std::string>{"20", "100", "500"})) << args[1];
    const std::vector<std::string> time = Values(out, "TIME");
    const std::vector<std::string> deph = Values(out, "DEPH");
    const std::vector<std::string> temp = Values(out, "TEMP");
    ASSERT_EQ(time.size(), 3u) << args[1];
    ASSERT_EQ(temp.size(), 9u) << args[1];
    ASSERT_EQ(deph.size(), 9u) << args[1];
    const int axis[] = {20, 100, 500};
    int written = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
      {
        const std::size_t cell = static_cast<std::size_t>(i * 3 + k);
        if (temp[cell] == "_")
          continue;
        ++written;
        EXPECT_EQ(deph[cell], std::to_string(axis[k])) << args[1] << " " << i << "," << k;
        EXPECT_EQ(std::stod(temp[cell]), axis[k] / 20 + i) << args[1] << " " << i << "," << k;
      }
    EXPECT_EQ(written, 8) << args[1];
  }
}

// An ODV station export: the station's metadata on its first line only, the lines after it
// without station fields take its date and time; a station that gives no date is left out as
// undated (16950), and the run goes on.
TEST_F(HvAppConverterTest, OdvStationExportKeepsEachStationsDateAndTime)
{
  std::string text = OdvFile({At(0, "20", "13,0"), At(1, "20", "13,1"), At(2, "20", "9,9")});
  const auto later = [](const std::string& depth, const std::string& temperature) {
    return ";;;;;;;;;;;" + depth + ";1;" + temperature + ";1;38,480;1\n";
  };
  text = HvStcTools_ReplaceAll(text, "13,0;1;38,480;1\n", "13,0;1;38,480;1\n" + later("100", "11,0"));
  text = HvStcTools_ReplaceAll(text, "13,1;1;38,480;1\n", "13,1;1;38,480;1\n" + later("100", "11,1"));
  text = HvStcTools_ReplaceAll(text, OdvTime(2) + ";1;", ";;");
  HvTest::WriteFile(dir.File("station.txt"), text);
  const auto outcome = Convert({"odv-lion.par", "station.txt", "odv", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16950, "1 (records : 1); first undated line : 7")}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TIME"), (std::vector<std::string>{"20605", "20605.0416666667"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "DEPTH"), (std::vector<std::string>{"20", "100"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP"), (std::vector<std::string>{"13", "11", "13.1", "11.1"}));
}

// What readers would mask or a profile would hide is named, and the run goes on: a second
// mooring's lines merged into a profile at the first one's position, a letter flag stored beyond
// the flags' valid range, dates outside TIME's valid range, values outside the valid range that
// the parameter file gives. The values stay as they are written.
TEST_F(HvAppConverterTest, ValuesThatToolsWouldMaskOrMergeAreNamedAndTheRunGoesOn)
{
  const std::string t0 = "2006-06-01T00:00:00";
  const std::string t1 = "2006-06-01T01:00:00";
  const struct
  {
    const char* what;
    std::vector<OdvEntry> entries;
    std::vector<std::pair<int, std::string>> warnings; // system and number, complement
    const char* variable;
    std::vector<std::string> values;
  } cases[] = {
      {"two moorings at one time",
       {{"00ZZ", "4,5", "42,5", t0, "20", "13,1"},
        {"00ZY", "5,1", "42,5", t0, "100", "12,1"},
        {"00ZZ", "4,5", "42,5", t1, "20", "13,2"},
        {"00ZY", "5,1", "42,5", t1, "100", "12,2"}},
       {{6 * 100000 + 11511, "00ZY, 5.1, 42.5 (line : 4); first line of " + t0 + " : 00ZZ, 4.5, 42.5"}},
       "LONGITUDE",
       {"4.5", "4.5"}},
      {"a letter flag",
       {{"00ZZ", "4,5", "42,5", t0, "20", "13,1"},
        {"00ZZ", "4,5", "42,5", t1, "20", "13,2", "A"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T02:00:00", "20", "13,3", "Q"}},
       {{6 * 100000 + 11600, "TEMP : A, stored as 17 (line : 4)"}},
       "TEMP_QC",
       {"1", "17", "33"}},
      {"dates in 1949 and 2500",
       {{"00ZZ", "4,5", "42,5", "2500-01-01T00:00:00", "20", "13,1"},
        {"00ZZ", "4,5", "42,5", "1949-06-01T00:00:00", "20", "13,2"},
        {"00ZZ", "4,5", "42,5", t0, "20", "13,3"}},
       {{6 * 100000 + 6615, "1949-06-01T00:00:00Z (profiles : 1)"},
        {6 * 100000 + 6615, "2500-01-01T00:00:00Z (profiles : 1)"}},
       "TIME",
       {"-214", "20605", "200884"}},
      {"a time a thousandth of a second before the hour, and 2 Hz samples",
       {{"00ZZ", "4,5", "42,5", "2006-06-01T00:59:59.999", "20", "13,1"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T02:00:00.0", "20", "13,2"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T02:00:00.5", "20", "13,3"}},
       {{6 * 100000 + 11515, "2006-06-01T00:59:59.999 (line : 3); times rounded : 2"}},
       "TIME",
       {"20605.0416666667", "20605.0833333333", "20605.0833449074"}},
      // Conductivity in uS/cm against a range in mS/cm: every value masked but the one within it.
      {"values outside the configured valid range",
       {{"00ZZ", "4,5", "42,5", t0, "20", "13,1"},
        {"00ZZ", "4,5", "42,5", t1, "20", "58512,345"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T02:00:00", "20", "40"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T03:00:00", "20", "-2,5"}},
       {{6 * 100000 + 6648, "TEMP, valid_min -2, valid_max 40 : 58512.345 (line 4; values outside : 2)"}},
       "TEMP",
       {"13.1", "58512.34", "40", "-2.5"}},
      // A value outside the range in a record that the depth axis leaves out is not written: only
      // the record left out is named.
      {"a value outside the valid range in a record left out",
       {{"00ZZ", "4,5", "42,5", t0, "20", "13,1"},
        {"00ZZ", "4,5", "42,5", t1, "20", "13,2"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T02:00:00", "20", "13,3"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T03:00:00", "20", "13,4"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T04:00:00", "20", "13,5"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T05:00:00", "20", "13,6"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T06:00:00", "20", "13,7"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T07:00:00", "20", "13,8"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T08:00:00", "20", "13,9"},
        {"00ZZ", "4,5", "42,5", t0, "20", "58512,345"}},
       {{6 * 100000 + 6644, "line 12 : DEPH 20, TEMP 58512.3, PSAL 38.48 (2006-06-01T00:00:00Z, depth 20); kept, "
                            "line 3 : DEPH 20, TEMP 13.1, PSAL 38.48; records left out : 1"}},
       "TEMP",
       {"13.1", "13.2", "13.3", "13.4", "13.5", "13.6", "13.7", "13.8", "13.9"}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    HvTest::WriteFile(dir.File("in.txt"), OdvFile(c.entries));
    const auto outcome = Convert({"odv-lion.par", "in.txt", "odv", "out.nc"});
    ASSERT_EQ(outcome.status, 0) << c.what << outcome.out << outcome.err;
    Elements warnings;
    std::vector<std::string> messages;
    for (const auto& w : c.warnings)
    {
      warnings.push_back("warning=" + Error(w.first / 100000, w.first % 100000) + w.second);
      messages.push_back(Message(w.first / 100000, w.first % 100000, w.second));
    }
    Elements report = Report(outcome);
    ASSERT_GT(report.size(), warnings.size()) << c.what;
    EXPECT_EQ(Elements(report.begin(), report.begin() + static_cast<long>(warnings.size())), warnings) << c.what;
    EXPECT_EQ(report[warnings.size()], "status=ok") << c.what;
    EXPECT_EQ(LogMessages(), messages) << c.what;
    EXPECT_EQ(Values(dir.File("out.nc"), c.variable), c.values) << c.what;
  }

  // Every quality variable pairs its ten flag values, bytes, with the ten flag meanings.
  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  const std::regex quality(R"(\tbyte (\w+_QC)\()");
  int qualities = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), quality), end; it != end; ++it, ++qualities)
    EXPECT_NE(header.find("\t\t" + (*it)[1].str() + ":flag_values = 0b, 1b, 2b, 3b, 4b, 5b, 6b, 7b, 8b, 9b ;\n"),
              std::string::npos)
        << (*it)[1] << "\n"
        << header;
  EXPECT_EQ(qualities, 6) << header; // TIME, DEPTH, POSITION, DEPH, TEMP, PSAL
}

// MEDATLAS series at another position that join the profiles of their dates and times are named:
// the first such series by its header line, both positions and the records written at the
// profile's position. Series at one position, or at another one with times of their own, are not.
TEST_F(HvAppConverterTest, MedatlasSeriesOfAnotherPositionInAProfileAreNamed)
{
  const std::vector<std::pair<std::string, std::string>> early = {{"000000", "13.100"}, {"010000", "13.200"}};
  const std::vector<std::pair<std::string, std::string>> late = {{"020000", "12.100"}, {"030000", "12.200"}};
  const std::string joined = "latitude 42.1666667, longitude 178.333333; 2006-06-01T00:00:00Z : latitude 42.5, "
                             "longitude 178.45 (records : ";
  const struct
  {
    const char* what;
    std::vector<Series> series;
    std::vector<std::string> warnings; // complements of 10642
    std::vector<std::string> latitudes;
  } cases[] = {
      {"a second series at another position",
       {{20, 3000, 2700, early}, {100, 1000, 2000, early}},
       {"line 34 : " + joined + "2)"},
       {"42.5", "42.5"}},
      {"a second series at the same position",
       {{20, 3000, 2700, early}, {100, 3000, 2700, early}},
       {},
       {"42.5", "42.5"}},
      {"a second series at another position and other times",
       {{20, 3000, 2700, early}, {100, 1000, 2000, late}},
       {},
       {"42.5", "42.5", "42.16667", "42.16667"}},
      {"three moorings, the third at another position",
       {{20, 3000, 2700, early}, {100, 3000, 2700, early}, {50, 1000, 2000, early}},
       {"line 61 : " + joined + "2)"},
       {"42.5", "42.5"}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    HvTest::WriteFile(dir.File("in.med"), MedatlasFile(c.series));
    const auto outcome = Convert({"medatlas-lion.par", "in.med", "medatlas", "out.nc"});
    ASSERT_EQ(outcome.status, 0) << c.what << outcome.out << outcome.err;
    std::vector<std::string> messages;
    for (const std::string& warning : c.warnings)
      messages.push_back(Message(6, 10642, warning));
    EXPECT_EQ(LogMessages(), messages) << c.what;
    EXPECT_EQ(Values(dir.File("out.nc"), "LATITUDE"), c.latitudes) << c.what;
  }

  // Undated records (an impossible date) are left out wherever they stand: the series named is
  // one that a dated profile takes at another position, and only its written records count.
  ClearRun();
  HvTest::WriteFile(dir.File("in.med"),
                    HvStcTools_ReplaceAll(MedatlasFile({{20, 3000, 2700, early}, {100, 1000, 2000, early}}),
                                          "2006 06 01 000000", "2006 06 31 000000"));
  const auto outcome = Convert({"medatlas-lion.par", "in.med", "medatlas", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                Message(6, 10642,
                        "line 34 : latitude 42.1666667, longitude 178.333333; 2006-06-01T01:00:00Z : latitude 42.5, "
                        "longitude 178.45 (records : 1)"),
                Message(1, 16950, "1 (records : 2); first undated line : 31")}));
}

// Two sensors whose clocks differ by 6 s never share a date-time: the depth axis is still made of
// their two depths, and each value stands in the column of its own depth.
TEST_F(HvAppConverterTest, SensorsThatNeverShareADateTimeKeepTheDepthAxis)
{
  HvTest::WriteFile(dir.File("apart.txt"),
                    MedatlasFile({{20, 3000, 2700, {{"000000", "13.100"}, {"010000", "13.200"}}},
                                  {100, 3000, 2700, {{"000006", "12.000"}, {"010006", "12.100"}}}}));
  const auto outcome = Convert({"medatlas-lion.par", "apart.txt", "medatlas", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
  // Seconds after midnight of each TIME (20605 days after 1950-01-01).
  std::vector<long> seconds;
  for (const std::string& v : Values(dir.File("out.nc"), "TIME", "-p 9,17"))
    seconds.push_back(std::lround((std::strtod(v.c_str(), nullptr) - 20605) * 86400));
  EXPECT_EQ(seconds, (std::vector<long>{0, 6, 3600, 3606}));
  EXPECT_EQ(Values(dir.File("out.nc"), "DEPTH"), (std::vector<std::string>{"20", "100"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "DEPH"),
            (std::vector<std::string>{"20", "_", "_", "100", "20", "_", "_", "100"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP"),
            (std::vector<std::string>{"13.1", "_", "_", "12", "13.2", "_", "_", "12.1"}));
}

TEST_F(HvAppConverterTest, IncludeFileIsReadBesideTheParameterFileAndInputKeysWin)
{
  fs::create_directory(dir.File("params"));
  std::string parameters = HvTest::ReadFile(dir.File("odv-lion.par"));
  parameters.replace(parameters.find("include {oceansites-common.par}"), 31, "include {more.par}");
  HvTest::WriteFile(dir.File("params/run.par"),
                    parameters + "wmo_platform_code {FROM PARAMETERS}\ninstitution {FROM PARAMETERS}\n");
  HvTest::WriteFile(dir.File("params/more.par"),
                    HvTest::ReadFile(dir.File("oceansites-common.par")) + "title {included title}\n");
  const auto outcome = Convert({"params/run.par", "odv-lion.txt", "odv", "odv.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string header = Run("ncdump -h " + dir.File("odv.nc"));
  for (const char* expected :
       {":title = \"included title\" ;", ":wmo_platform_code = \"35MF\" ;", ":institution = \" \" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  EXPECT_EQ(header.find("FROM PARAMETERS"), std::string::npos);
}

// A parameter file may come from outside: what it includes is a regular file of its own folder,
// never one that a path or a link leads to elsewhere, and never one that the run would wait on.
TEST_F(HvAppConverterTest, IncludeNamesARegularFileOfTheParameterFilesOwnFolder)
{
  fs::create_directory(dir.File("params"));
  fs::create_directory(dir.File("params/sub"));
  HvTest::WriteFile(dir.File("secret.par"), "title {SECRET}\n");
  HvTest::WriteFile(dir.File("params/sub/more.par"), "title {SECRET}\n");
  fs::create_symlink("../secret.par", dir.File("params/link.par"));
  ASSERT_EQ(mkfifo(dir.File("params/fifo.par").c_str(), 0600), 0);
  const std::string parameters = HvTest::ReadFile(dir.File("odv-lion.par"));
  const struct
  {
    std::string include;
    int system;
    int number;
    std::string complement;
    char swapped; // what takes the include's place at its open: l a link to the secret file, f a fifo
  } cases[] = {
      {"../secret.par", 1, 16980, "../secret.par", 0},
      {dir.File("secret.par"), 1, 16980, dir.File("secret.par"), 0},
      {"sub/more.par", 1, 16980, "sub/more.par", 0},
      {"link.par", 4, 216, "params/link.par", 0},
      {"fifo.par", 4, 216, "params/fifo.par", 0},
      {"sub", 4, 216, "params/sub", 0},
      {"", 4, 216, "params/", 0},
      {"swapped.par", 4, 216, "params/swapped.par", 'l'},
      {"swapped.par", 4, 216, "params/swapped.par", 'f'},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.include + " " + c.swapped);
    ClearRun();
    std::string run = parameters;
    run.replace(run.find("include {oceansites-common.par}"), 31, "include {" + c.include + "}");
    HvTest::WriteFile(dir.File("params/run.par"), run);
    fs::remove(dir.File("bait"));
    fs::remove(dir.File("params/swapped.par")); // what the case before swapped in
    HvTest::WriteFile(dir.File("params/swapped.par"), "title {included}\n");
    if (c.swapped == 'l')
      fs::create_symlink("../secret.par", dir.File("bait"));
    if (c.swapped == 'f')
    {
      ASSERT_EQ(mkfifo(dir.File("bait").c_str(), 0600), 0);
    }
    const auto outcome = Convert({"params/run.par", "odv-lion.txt", "odv", "out.nc"}, true, [&] {
      if (c.swapped != 0)
        PreloadFaults({{"HV_TEST_SWAP_FILE", "/swapped.par"}, {"HV_TEST_SWAP_WITH", dir.File("bait")}});
    });
    EXPECT_EQ(outcome.status, 255);
    std::vector<std::string> chain = {Message(c.system, c.number, c.complement)};
    if (c.system == 4)
      chain.push_back(Message(4, 206));
    for (const int context : {16913, 16911, 16909})
      chain.push_back(Message(1, context));
    EXPECT_EQ(LogMessages(), chain);
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(c.system, c.number) + c.complement, "status=ko"}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

// An include value with line breaks (or any control character) cannot write lines of its choosing
// into the log: one message is one block, whatever its complement holds.
TEST_F(HvAppConverterTest, AValueFromAParameterFileCannotForgeLogLines)
{
  const std::string forged = "x\n\n--- 01/01/2000 00:00:00 ----\nforged 1.0 1\n00199999 forged line\n";
  const std::string escaped = "x\\x0A\\x0A--- 01/01/2000 00:00:00 ----\\x0Aforged 1.0 1\\x0A00199999 forged line\\x0A";
  // With a slash the value is refused as it stands; without one, the file it names is missing.
  const struct
  {
    std::string include;
    std::vector<std::string> messages;
  } cases[] = {
      {forged, {Message(1, 16980, escaped), Message(1, 16913)}},
      {HvStcTools_ReplaceAll(forged, "/", "."),
       {Message(4, 205, "./" + HvStcTools_ReplaceAll(escaped, "/", ".")), Message(4, 206), Message(1, 16913)}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    std::string run = HvTest::ReadFile(dir.File("odv-lion.par"));
    run.replace(run.find("include {oceansites-common.par}"), 31, "include {" + c.include + "}");
    HvTest::WriteFile(dir.File("run.par"), run);
    EXPECT_EQ(Convert({"run.par", "odv-lion.txt", "odv", "out.nc"}).status, 255);
    std::vector<std::string> expected = c.messages;
    expected.push_back(Message(1, 16911));
    expected.push_back(Message(1, 16909));
    EXPECT_EQ(LogMessages(), expected);
    // As many blocks as messages, and no line of the value's own.
    std::vector<std::string> lines;
    HvStcTools_Split(HvTest::ReadFile(dir.File("log/converter.log")), '\n', lines, 1);
    const auto isHead = [](const std::string& line) { return line.rfind("--- ", 0) == 0; };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isHead), static_cast<long>(expected.size()));
    for (const std::string& line : lines)
      EXPECT_TRUE(line.rfind("forged", 0) != 0 && line.rfind("00199999", 0) != 0) << line;
  }
}

TEST_F(HvAppConverterTest, InputWithoutProfilesFailsTheRun)
{
  // Header lines only: the layout check passes and the reading finds no series.
  std::string medatlas = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  std::size_t end = 0;
  for (int i = 0; i < 5; ++i)
    end = medatlas.find('\n', end) + 1;
  HvTest::WriteFile(dir.File("header.txt"), medatlas.substr(0, end));
  // A title line without data lines and without a final line feed.
  const std::string odv = HvTest::ReadFile(dir.File("odv-lion.txt"));
  const std::size_t title = odv.find("Cruise;");
  HvTest::WriteFile(dir.File("title.txt"), odv.substr(0, odv.find('\n', title)));

  const struct
  {
    std::vector<std::string> args;
    int context;
  } cases[] = {
      {{"medatlas-lion.par", "header.txt", "medatlas", "out.nc"}, 16917},
      {{"odv-lion.par", "title.txt", "odv", "out.nc"}, 16919},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    const auto outcome = Convert(c.args);
    EXPECT_EQ(outcome.status, 255) << c.context;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16916), "status=ko"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16916), Message(1, c.context), Message(1, 16911),
                                                       Message(1, 16909)}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

TEST_F(HvAppConverterTest, UnreadableParameterFileAndUnwritableOutputFailTheRun)
{
  const auto noParameters = Convert({"missing.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(noParameters.status, 255);
  const auto parameterMessages = LogMessages();
  ASSERT_GE(parameterMessages.size(), 4u);
  EXPECT_EQ(parameterMessages[0], Message(4, 205, "missing.par"));
  EXPECT_EQ(Numbers({parameterMessages.end() - 3, parameterMessages.end()}),
            (std::vector<std::string>{"00116913", "00116911", "00116909"}));
  EXPECT_EQ(Report(noParameters), (Elements{"error=" + Error(4, 205) + "missing.par", "status=ko"}));

  fs::remove(ReportFiles()[0]);
  fs::remove(dir.File("log/converter.log"));
  const std::string output = dir.File("nofolder/out.nc");
  const auto noOutput = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", output});
  EXPECT_EQ(noOutput.status, 255);
  // No folder to write the new file in: the path and the system's reason, before the input is read.
  const std::string noFolder = output + " : No such file or directory";
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16962, noFolder), Message(1, 16966), Message(1, 16911),
                                                     Message(1, 16909)}));
  EXPECT_EQ(Report(noOutput), (Elements{"error=" + Error(1, 16962) + noFolder, "status=ko"}));
}

TEST_F(HvAppConverterTest, ParameterCodeThatCannotNameAVariableFailsTheRun)
{
  // The code comes from the input file; the netCDF library would stop the process on it,
  // leaving a report without a status.
  const std::string medatlas =
      HvStcTools_ReplaceAll(HvTest::ReadFile(dir.File("medatlas-lion.txt")), "*TEMP SEA", "*T/MP SEA");
  HvTest::WriteFile(dir.File("slash.txt"), medatlas);
  const auto outcome = Convert({"medatlas-lion.par", "slash.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(6, 6620) + "T/MP", "status=ko"}));
  const auto messages = LogMessages();
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0], Message(6, 6620, "T/MP"));
  EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
            (std::vector<std::string>{"00116920", "00116911", "00116909"}));
}

// A read that the system refuses (a failing disk, a network file system, a folder given as the
// input) fails the run on a message that says so, whether it comes at the start, inside a line or
// between two lines: never as the end of the file, the read data taken for the whole input.
TEST_F(HvAppConverterTest, AReadThatTheSystemRefusesFailsTheRunAndSaysSo)
{
  WriteManyProfiles("many.txt", 2000);
  const std::string many = HvTest::ReadFile(dir.File("many.txt"));
  // Past the stream's first buffer, so that the fault comes with a refill.
  const std::size_t lineStart = many.find('\n', 300000) + 1;
  ASSERT_LT(lineStart + 10, many.size());
  fs::create_directory(dir.File("folder.txt"));
  const struct
  {
    std::vector<std::string> args;
    long faultAt; // -1: no fault put in
    std::string reason;
    std::string context; // the run's step that failed
  } cases[] = {
      {{"odv-lion.par", "many.txt", "odv", "out.nc"}, 0, "Input/output error", "00116919"},
      {{"odv-lion.par", "many.txt", "odv", "out.nc"}, static_cast<long>(lineStart), "Input/output error", "00116919"},
      {{"odv-lion.par", "many.txt", "odv", "out.nc"},
       static_cast<long>(lineStart + 10),
       "Input/output error",
       "00116919"},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, 0, "Input/output error", "00116915"},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, 2000, "Input/output error", "00116915"},
      {{"odv-lion.par", "folder.txt", "odv", "out.nc"}, -1, "Is a directory", "00116919"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.args[1] + " " + std::to_string(c.faultAt));
    ClearRun();
    const std::string file = c.args[1];
    const long faultAt = c.faultAt;
    const auto outcome = Convert(c.args, true, [&] {
      if (faultAt >= 0)
        PreloadFaults({{"HV_TEST_READ_FAULT_FILE", "/" + file}, {"HV_TEST_READ_FAULT_AT", std::to_string(faultAt)}});
    });
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "");
    const std::string first = Message(6, 3121, file + " : " + c.reason + " (line : ");
    const Elements report = Report(outcome);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].rfind("error=" + first.substr(9), 0), 0u) << report[0];
    EXPECT_EQ(report[1], "status=ko");
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].rfind(first, 0), 0u) << messages[0];
    EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
              (std::vector<std::string>{c.context, "00116911", "00116909"}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

TEST_F(HvAppConverterTest, InputsWithoutEndOrTooLargeFailTheRunWithANumberedMessage)
{
  const std::string longestLine = std::to_string(std::size_t(1) << 20) + " (line : 1)";
  const std::uintmax_t largestFile = std::uintmax_t(64) << 20;
  const struct
  {
    std::vector<std::string> args;
    std::string message; // the first one
    std::string context; // the run's step that failed
    Elements deviations; // what the MEDATLAS check found before it stopped
  } cases[] = {
      {{"odv-lion.par", "/dev/zero", "odv", "out.nc"}, Message(6, 3120, longestLine), "00116919", {}},
      // A first line of NUL characters is no MEDATLAS header line.
      {{"medatlas-lion.par", SparseFile("long.txt", 2 << 20), "medatlas", "out.nc"},
       Message(6, 3120, longestLine),
       "00116915",
       {Info(1, 16917) + "=" + HvStcTools_ReplaceAll(Info(6, 10601), "#LINENUMBER#", "1") + Info(6, 10627)}},
      {{"/dev/zero", "medatlas-lion.txt", "medatlas", "out.nc"}, Message(4, 215, "/dev/zero"), "00116913", {}},
      {{SparseFile("huge.par", largestFile + 1), "odv-lion.txt", "odv", "out.nc"},
       Message(4, 215, "huge.par"),
       "00116913",
       {}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    const auto outcome = Convert(c.args);
    EXPECT_EQ(outcome.status, 255) << c.message;
    EXPECT_EQ(outcome.err, "") << c.message;
    Elements expected = {"error=" + c.message.substr(9)};
    expected.insert(expected.end(), c.deviations.begin(), c.deviations.end());
    expected.push_back("status=ko");
    EXPECT_EQ(Report(outcome), expected);
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 4u) << c.message;
    EXPECT_EQ(messages[0], c.message);
    EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
              (std::vector<std::string>{c.context, "00116911", "00116909"}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }

  // A global configuration without end fails the start-up, on the error stream.
  fs::remove(dir.File("converter.conf"));
  fs::create_symlink("/dev/zero", dir.File("converter.conf"));
  const auto configuration = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(configuration.status, 255);
  EXPECT_EQ(configuration.out, "");
  EXPECT_EQ(Numbers(Messages(configuration.err)),
            (std::vector<std::string>{"00400215", "00400206", "00400003", "00400101", "00116903"}))
      << configuration.err;
  EXPECT_NE(configuration.err.find("Can't access configuration file\n"), std::string::npos);
}

TEST_F(HvAppConverterTest, RunningOutOfMemoryIsANumberedFailure)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer maps more memory than any limit allows";
#endif
  // Far more than a conversion of the examples needs, less than a parameter file may hold.
  dataLimit = 32 << 20;
  const auto converted = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"});
  EXPECT_EQ(converted.status, 0) << converted.err;
  fs::remove(ReportFiles().at(0));
  fs::remove(dir.File("log/converter.log"));
  fs::remove(dir.File("out.nc"));

  const auto outcome = Convert({"/dev/zero", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16940), "status=ko"}));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16940)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));

  // Before the run, while the global configuration is read: its own failure.
  fs::remove(dir.File("converter.conf"));
  fs::create_symlink("/dev/zero", dir.File("converter.conf"));
  const auto configuration = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(configuration.status, 255);
  EXPECT_EQ(Numbers(Messages(configuration.err)), (std::vector<std::string>{"00400112", "00400101", "00116903"}))
      << configuration.err;
}

TEST_F(HvAppConverterTest, MedatlasInputThatIsNoRegularFileIsRefusedAtOnce)
{
  // Read twice (checked, then converted): a fifo nobody writes would block the second open.
  ASSERT_EQ(mkfifo(dir.File("input.fifo").c_str(), 0600), 0);
  fs::create_directory(dir.File("folder"));
  for (const std::string& input : {dir.File("input.fifo"), std::string("/dev/null"), dir.File("folder")})
  {
    ClearRun();
    const auto outcome = Convert({"medatlas-lion.par", input, "medatlas", "out.nc"});
    EXPECT_EQ(outcome.status, 255) << input;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16930) + input, "status=ko"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16930, input), Message(1, 16915), Message(1, 16911),
                                                       Message(1, 16909)}));
  }
}
} // namespace
