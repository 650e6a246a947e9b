#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatProfile.h"
#include "HvDatTechFileData.h"
#include "HvDfaOdvFile.h"
#include "HvPltDate.h"
#include "HvPltTime.h"
#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvTestSupport.h"

namespace
{
// The eleven fixed titles of an ODV spreadsheet; those with a unit stand before the parameter
// columns and are never read as such.
const std::string k_head = "Cruise;Station;Type;Date;Longitude [degrees_east];Latitude [degrees_north];"
                           "LOCAL_CDI_ID;EDMO_code;Bot. Depth [m];time_ISO8601;QV:FLAG";
const std::string k_title = k_head + ";Depth [m];QV:FLAG;Temperature [degC];QV:FLAG";

// A data line: platform code, longitude, latitude, date-time and its quality, then the fields
// of the parameter columns as given.
std::string Line(const std::string& platform, const std::string& lon, const std::string& lat,
                 const std::string& dateTime, const std::string& quality, const std::string& columns)
{
  return platform + ";S1;C;;" + lon + ";" + lat + ";cdi;486;100;" + dateTime + ";" + quality + ";" + columns + "\n";
}

std::string Line(const std::string& dateTime, const std::string& columns)
{
  return Line("FHZI", "-4,25", "43,5", dateTime, "1", columns);
}

const std::string k_t1 = "2009-11-17T06:30:00";
const std::string k_t2 = "2009-11-17T07:30:00";

HvPltTime Time(int day, int month, int year, int hour, int minute, int second)
{
  return HvPltTime(HvPltDate(day, month, year), hour, minute, second);
}

// One read of a file with the usual configuration: Depth -> depth (the level column),
// Temperature -> temp. The reader's profiles are deleted with the result.
struct OdvRead
{
  std::vector<HvDatProfile*> profiles;
  HvDatTechFileData techData;
  bool failed = false;
  std::string report;   // what the run report printed (its warnings)
  std::string messages; // the error messages sent

  OdvRead() = default;
  OdvRead(const OdvRead&) = delete;
  ~OdvRead()
  {
    for (HvDatProfile* profile : profiles)
    {
      profile->DeleteAllRecords();
      delete profile;
    }
  }

  std::vector<std::string> Warnings() const
  {
    std::vector<std::string> found;
    const std::regex warning("<warning>([^<]*)</warning>");
    for (std::sregex_iterator it(report.begin(), report.end(), warning), end; it != end; ++it)
      found.push_back((*it)[1]);
    return found;
  }
  // The numbers of the messages sent, in order, as system and number ("00611500").
  std::vector<std::string> MessageNumbers() const
  {
    std::vector<std::string> found;
    const std::regex number("\n([0-9]{8}) ");
    for (std::sregex_iterator it(messages.begin(), messages.end(), number), end; it != end; ++it)
      found.push_back((*it)[1]);
    return found;
  }
  const HvDatLeveledRecord& Record(std::size_t profile, int index) const
  {
    return dynamic_cast<const HvDatLeveledRecord&>(*profiles.at(profile)->GetRecord(index));
  }
};

class HvDfaOdvFileTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }

  void Read(OdvRead& result, const std::string& content, const std::string& levelColumn = "Depth",
            const std::vector<std::string>& longNames = {"Depth", "Temperature"},
            const std::vector<std::string>& codes = {"depth", "temp"})
  {
    const std::string path = dir.File("input.txt");
    HvTest::WriteFile(path, content);
    HvDfaOdvFile file("");
    file.SetFileName(path);
    const HvTest::Output output = HvTest::Capture([&] {
      HvStc_g_report.Begin("function", "comment", HvPltTime());
      file.Open(HvDfaAsciiLineFile_e_read);
      file.SetLevelColumn(levelColumn);
      try
      {
        file.ReadContent(longNames, codes);
      }
      catch (HvStc_e_Error)
      {
        result.failed = true;
      }
      file.Close();
      HvStc_g_report.End();
    });
    result.report = output.out;
    result.messages = output.err;
    file.GetProfiles(result.profiles);
    file.GetTechFileData(result.techData);
  }

  HvTest::TempDir dir;
};

void ExpectMeasure(const HvDatRecord& record, const std::string& type, double value, char quality)
{
  ASSERT_TRUE(record.HasMeasure(type)) << type;
  const HvDatMeasure measure = record.GetMeasure(type);
  EXPECT_EQ(measure.GetValue(), value) << type;
  EXPECT_EQ(measure.GetQuality(), quality) << type;
}

TEST_F(HvDfaOdvFileTest, CommentsTitleAndTwoLinesOfOneDateTimeMakeOneProfile)
{
  OdvRead read;
  Read(read, "//SDN_parameter_mapping\n/comment two\n//\n" + k_title + "\n" +
                 Line("FHZI", "-4,25", "43,5", k_t1, "1", "10,5;1;12.5;2") +
                 Line("OTHER", "7", "8", k_t1, "3", "20.5;1;12.25;4"));
  ASSERT_FALSE(read.failed) << read.messages;
  // The second line, of another platform and position, is named.
  EXPECT_EQ(read.Warnings(),
            (std::vector<std::string>{HvStc_g_catManager.GetError(6, 11511) + "OTHER, 7, 8 (line : 6); first line of " +
                                      k_t1 + " : FHZI, -4.25, 43.5"}));
  EXPECT_EQ(read.techData.GetTechDataCount(), 1);
  EXPECT_EQ(read.techData.GetTechData("SHIP_CODE").GetStringValue(), "FHZI");

  ASSERT_EQ(read.profiles.size(), 1u);
  const HvDatProfile& profile = *read.profiles[0];
  EXPECT_EQ(profile.GetDateTime(), Time(17, 11, 2009, 6, 30, 0));
  // Date-time quality and position come from the line that created the profile.
  EXPECT_EQ(profile.GetDateTimeQuality(), '1');
  EXPECT_EQ(profile.GetPosition().GetLongitude().Get(), -4.25);
  EXPECT_EQ(profile.GetPosition().GetLatitude().Get(), 43.5);
  EXPECT_EQ(profile.GetPosition().GetQuality(), HvDat_k_undefinedChar);

  ASSERT_EQ(profile.GetRecordCount(), 2);
  const HvDatLeveledRecord& first = read.Record(0, 0);
  // Codes in upper case; the level column gives its own measure and DEPH.
  EXPECT_EQ(first.GetAllMeasureTypes(), (std::vector<std::string>{"DEPTH", "DEPH", "TEMP"}));
  ExpectMeasure(first, "DEPTH", 10.5, '1');
  ExpectMeasure(first, "DEPH", 10.5, '1');
  ExpectMeasure(first, "TEMP", 12.5, '2');
  EXPECT_EQ(first.GetLevel(), 0);
  EXPECT_EQ(first.GetDateTime(), HvDat_k_undefinedDateTime);
  const HvDatLeveledRecord& second = read.Record(0, 1);
  ExpectMeasure(second, "DEPH", 20.5, '1');
  ExpectMeasure(second, "TEMP", 12.25, '4');
  EXPECT_EQ(second.GetLevel(), 1);
}

// Each read with the same reader, of another file, gives that file's data only (a file without
// data lines: nothing); the profiles of an earlier read stay as they were, for whoever took them.
TEST_F(HvDfaOdvFileTest, ASecondReadStartsAfresh)
{
  const std::string path = dir.File("input.txt");
  OdvRead reads[3];
  const std::string contents[3] = {k_title + "\n" + Line(k_t1, "10;1;12.5;2") + Line(k_t1, "20;1;12.25;4"),
                                   k_title + "\n", k_title + "\n" + Line("OTHER", "7", "8", k_t2, "1", "30;1;11;1")};
  HvDfaOdvFile file("");
  file.SetFileName(path);
  file.SetLevelColumn("Depth");
  const HvTest::Output output = HvTest::Capture([&] {
    for (int i = 0; i < 3; ++i)
    {
      HvTest::WriteFile(path, contents[i]);
      file.Open(HvDfaAsciiLineFile_e_read);
      file.ReadContent({"Depth", "Temperature"}, {"depth", "temp"});
      file.Close();
      // Each profile owned once, also when a list repeats those of an earlier read.
      std::vector<HvDatProfile*> listed;
      file.GetProfiles(listed);
      for (HvDatProfile* profile : listed)
        if (i == 0 || std::none_of(reads, reads + i, [&](const OdvRead& earlier) {
              return std::find(earlier.profiles.begin(), earlier.profiles.end(), profile) != earlier.profiles.end();
            }))
          reads[i].profiles.push_back(profile);
      EXPECT_EQ(reads[i].profiles.size(), listed.size()) << "profiles of an earlier read listed again";
      file.GetTechFileData(reads[i].techData);
    }
  });
  EXPECT_EQ(output.err, "");
  ASSERT_EQ(reads[0].profiles.size(), 1u);
  EXPECT_EQ(reads[0].profiles[0]->GetDateTime(), Time(17, 11, 2009, 6, 30, 0));
  ASSERT_EQ(reads[0].profiles[0]->GetRecordCount(), 2);
  ExpectMeasure(reads[0].Record(0, 1), "TEMP", 12.25, '4');

  EXPECT_TRUE(reads[1].profiles.empty());
  EXPECT_EQ(reads[1].techData.GetTechDataCount(), 0);

  ASSERT_EQ(reads[2].profiles.size(), 1u);
  EXPECT_EQ(reads[2].profiles[0]->GetDateTime(), Time(17, 11, 2009, 7, 30, 0));
  ASSERT_EQ(reads[2].profiles[0]->GetRecordCount(), 1);
  ExpectMeasure(reads[2].Record(0, 0), "DEPH", 30.0, '1');
  EXPECT_EQ(reads[2].techData.GetTechDataCount(), 1);
  EXPECT_EQ(reads[2].techData.GetTechData("SHIP_CODE").GetStringValue(), "OTHER");
}

// What one read noted (the profiles by date and time, the platform codes, the flags already named)
// is no part of the next: a file read again with the same reader gets the same warnings.
TEST_F(HvDfaOdvFileTest, ASecondReadNamesWhatItFindsAsTheFirstDid)
{
  const std::string k_t3 = "2009-11-17T08:30:00";
  const std::string path = dir.File("input.txt");
  const std::string contents[2] = {
      // Out of date order, two platforms.
      k_title + "\n" + Line("A", "1", "2", k_t2, "1", "10;1;12;A") + Line("B", "1", "2", k_t1, "1", "10;1;12;1") +
          Line("B", "1", "2", k_t3, "1", "10;1;12;1"),
      k_title + "\n" + Line("C", "1", "2", k_t1, "1", "10;1;12;A") + Line("C", "1", "2", k_t2, "1", "10;1;12;1") +
          Line("D", "1", "2", k_t2, "1", "20;1;12;1")};
  HvDfaOdvFile file("");
  file.SetFileName(path);
  file.SetLevelColumn("Depth");
  OdvRead reads[2];
  for (int i = 0; i < 2; ++i)
  {
    HvTest::WriteFile(path, contents[i]);
    const HvTest::Output output = HvTest::Capture([&] {
      HvStc_g_report.Begin("function", "comment", HvPltTime());
      file.Open(HvDfaAsciiLineFile_e_read);
      file.ReadContent({"Depth", "Temperature"}, {"depth", "temp"});
      file.Close();
      HvStc_g_report.End();
    });
    reads[i].report = output.out;
    file.GetProfiles(reads[i].profiles);
  }
  const std::string outside = HvStc_g_catManager.GetError(6, 11600) + "TEMP : A, stored as 17 (line : 2)";
  EXPECT_EQ(reads[0].Warnings(), (std::vector<std::string>{outside}));
  EXPECT_EQ(reads[1].Warnings(),
            (std::vector<std::string>{outside, HvStc_g_catManager.GetError(6, 11511) +
                                                   "D, 1, 2 (line : 4); first line of " + k_t2 + " : C, 1, 2"}));
  ASSERT_EQ(reads[1].profiles.size(), 2u);
  EXPECT_EQ(reads[1].profiles[0]->GetDateTime(), Time(17, 11, 2009, 6, 30, 0));
  EXPECT_EQ(reads[1].profiles[0]->GetRecordCount(), 1);
  EXPECT_EQ(reads[1].profiles[1]->GetRecordCount(), 2);
}

TEST_F(HvDfaOdvFileTest, ParameterColumnNamesFromTitles)
{
  // Title at 11 and later: the text before "[" without blanks at its ends names a parameter
  // column; a title without "[" is none, and an unknown name is warned about and skipped.
  const std::string title = k_head + ";  Depth  [m];QV;Temperature[degC];QV;Salinity;QV;Oxygen [ml/l];QV;" +
                            "Salinity [psu] [extra];QV;Nitrate [umol/l];QV";
  OdvRead read;
  Read(read, title + "\n" + Line(k_t1, "5;1;13;2;99;9;4.5;1;38.5;3;7;1"), "Depth", {"Depth", "Temperature", "Salinity"},
       {"depth", "temp", "psal"});
  ASSERT_FALSE(read.failed) << read.messages;
  const std::string unknown = "ODV column without a configured long name, not read : ";
  EXPECT_EQ(read.Warnings(), (std::vector<std::string>{unknown + "Oxygen", unknown + "Nitrate"}));
  ASSERT_EQ(read.profiles.size(), 1u);
  const HvDatLeveledRecord& record = read.Record(0, 0);
  EXPECT_EQ(record.GetAllMeasureTypes(), (std::vector<std::string>{"DEPTH", "DEPH", "TEMP", "PSAL"}));
  ExpectMeasure(record, "DEPH", 5.0, '1');
  ExpectMeasure(record, "TEMP", 13.0, '2');
  // Read from the field of its own title, not from the column "Salinity" without unit.
  ExpectMeasure(record, "PSAL", 38.5, '3');
}

// A file without quality columns: a parameter column followed by another one has no flags, never
// the first character of the next column's values; a column followed by one without a unit still
// takes its flags from there.
TEST_F(HvDfaOdvFileTest, AParameterColumnIsNoQualityColumn)
{
  const std::string title = k_head + ";Depth [m];Temperature [degC];Salinity [psu];QV";
  OdvRead read;
  Read(read, title + "\n" + Line(k_t1, "5;13;38.5;2"), "Depth", {"Depth", "Temperature", "Salinity"},
       {"depth", "temp", "psal"});
  ASSERT_FALSE(read.failed) << read.messages;
  const HvDatLeveledRecord& record = read.Record(0, 0);
  ExpectMeasure(record, "DEPH", 5.0, HvDat_k_undefinedChar);
  ExpectMeasure(record, "DEPTH", 5.0, HvDat_k_undefinedChar);
  ExpectMeasure(record, "TEMP", 13.0, HvDat_k_undefinedChar);
  ExpectMeasure(record, "PSAL", 38.5, '2');
}

TEST_F(HvDfaOdvFileTest, EmptyTitlesKeepTheirPlaces)
{
  // An empty title between two columns keeps the following values in their own fields, and so
  // does an empty first title (no cruise named).
  const std::string title = k_head + ";Depth [m];QV;;Temperature [degC];QV;";
  for (const std::string& content : {title, title.substr(title.find(';'))})
  {
    OdvRead read;
    Read(read, content + "\n" + Line(k_t1, "5;1;x;13;2"));
    ASSERT_FALSE(read.failed) << read.messages;
    ASSERT_EQ(read.profiles.size(), 1u);
    ExpectMeasure(read.Record(0, 0), "DEPH", 5.0, '1');
    ExpectMeasure(read.Record(0, 0), "TEMP", 13.0, '2');
  }
}

TEST_F(HvDfaOdvFileTest, LevelColumnNotConfigured)
{
  // The level column is named but has no long name: warned by both texts, and every record gets
  // the depth 0 with the quality of the last measure built before it.
  OdvRead read;
  Read(read, k_title + "\n" + Line(k_t1, "5;1;13;2") + Line(k_t1, "6;1;;") + Line(k_t2, "7;1;14;4"), "Depth",
       {"Temperature"}, {"temp"});
  ASSERT_FALSE(read.failed) << read.messages;
  // The level warning gives the block that makes the column read.
  EXPECT_EQ(read.Warnings(), (std::vector<std::string>{"ODV column without a configured long name, not read : Depth",
                                                       HvStc_g_catManager.GetInfo(6, 10902) +
                                                           "deph { long_name {Depth} } for the title Depth [m]"}));
  ASSERT_EQ(read.profiles.size(), 2u);
  const HvDatLeveledRecord& first = read.Record(0, 0);
  EXPECT_EQ(first.GetAllMeasureTypes(), (std::vector<std::string>{"TEMP", "DEPH"}));
  ExpectMeasure(first, "DEPH", 0.0, '2');
  EXPECT_EQ(first.GetLevel(), 0);
  // No value on this line: only the depth, with the earlier line's quality, and no level.
  const HvDatLeveledRecord& empty = read.Record(0, 1);
  EXPECT_EQ(empty.GetMeasureCount(), 1);
  ExpectMeasure(empty, "DEPH", 0.0, '2');
  EXPECT_EQ(empty.GetLevel(), HvDat_k_undefinedInt);
  ExpectMeasure(read.Record(1, 0), "DEPH", 0.0, '4');
  EXPECT_EQ(read.Record(1, 0).GetLevel(), 0);

  // The depth's flag is the measure's: a flag outside the digits is named for both codes.
  OdvRead letter;
  Read(letter, k_title + "\n" + Line(k_t1, "5;1;13;A"), "Depth", {"Temperature"}, {"temp"});
  const std::string outside = HvStc_g_catManager.GetError(6, 11600);
  EXPECT_EQ(letter.MessageNumbers(), (std::vector<std::string>{"00610901", "00610902", "00611600", "00611600"}))
      << letter.messages;
  EXPECT_NE(letter.messages.find(outside + "DEPH : A, stored as 17 (line : 2)"), std::string::npos) << letter.messages;
}

TEST_F(HvDfaOdvFileTest, LevelColumnAbsentFromTheFile)
{
  OdvRead read;
  Read(read, k_title + "\n" + Line(k_t1, "5;1;13;2"), "Pressure");
  ASSERT_FALSE(read.failed) << read.messages;
  EXPECT_EQ(read.Warnings(), (std::vector<std::string>{HvStc_g_catManager.GetInfo(6, 10903) + "Pressure"}));
  const HvDatLeveledRecord& record = read.Record(0, 0);
  EXPECT_EQ(record.GetAllMeasureTypes(), (std::vector<std::string>{"DEPTH", "TEMP", "DEPH"}));
  ExpectMeasure(record, "DEPTH", 5.0, '1');
  ExpectMeasure(record, "DEPH", 0.0, '2');
}

TEST_F(HvDfaOdvFileTest, NoConfiguredColumnFailsNamingLongNamesAndColumns)
{
  // Nothing would be read but depths: the title line fails the read before any data line.
  struct Case
  {
    const char* what;
    std::string title;
    std::vector<std::string> longNames;
    std::string complement;
  };
  const Case cases[] = {
      {"long names that name no column",
       k_title,
       {"sea water temperature", "depth"},
       "long_name values : {sea water temperature} {depth}; parameter columns : {Depth} {Temperature}"},
      {"no long name", k_title, {}, "long_name values : none; parameter columns : {Depth} {Temperature}"},
      {"the level column alone",
       k_title,
       {"Depth", "sea water temperature"},
       "long_name values : {Depth} {sea water temperature}; parameter columns : {Depth} {Temperature}"},
      {"no parameter column",
       k_head + ";Depth;QV;Temperature;QV",
       {"Depth", "Temperature"},
       "long_name values : {Depth} {Temperature}; parameter columns : none"},
  };
  for (const Case& c : cases)
  {
    OdvRead read;
    Read(read, c.title + "\n" + Line(k_t1, "5;1;13;2"), "Depth", c.longNames,
         std::vector<std::string>(c.longNames.size(), "temp"));
    EXPECT_TRUE(read.failed) << c.what;
    EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{"00611530", "00611501", "00611500"})) << c.what;
    // Named by the file and the line of the column titles.
    EXPECT_NE(read.messages.find(HvStc_g_catManager.GetError(6, 11530) + dir.File("input.txt") +
                                 ", line 1 : " + c.complement + "\n"),
              std::string::npos)
        << c.what << read.messages;
    EXPECT_TRUE(read.Warnings().empty()) << c.what;
    EXPECT_TRUE(read.profiles.empty()) << c.what;
  }
}

TEST_F(HvDfaOdvFileTest, ConfiguredLongNamesWithoutTheirColumnAreNamed)
{
  // Misspelt, given as a title without its unit, or given by an earlier block too: each named by
  // the block that gives it; the columns found are read as usual.
  const std::string title = k_head + ";Depth [m];QV;Temperature [degC];QV;Salinity;QV";
  OdvRead read;
  Read(read, title + "\n" + Line(k_t1, "5;1;13;2;38;1"), "Depth",
       {"Depth", "Temperatur", "Temperature", "Salinity", "Temperature"}, {"deph", "temp", "temp2", "psal", "tem3"});
  ASSERT_FALSE(read.failed) << read.messages;
  EXPECT_EQ(read.Warnings(),
            (std::vector<std::string>{HvStc_g_catManager.GetError(6, 11531) + "temp { long_name {Temperatur} }",
                                      HvStc_g_catManager.GetError(6, 11532) + "psal { long_name {Salinity} }",
                                      HvStc_g_catManager.GetError(6, 11514) +
                                          "tem3 { long_name {Temperature} }; earlier block : temp2"}));
  EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{"00611531", "00611532", "00611514"}));
  EXPECT_EQ(read.Record(0, 0).GetAllMeasureTypes(), (std::vector<std::string>{"DEPH", "TEMP2"}));
}

// Two columns read as one parameter would overwrite each other on every line: the title line
// fails, naming the parameter and both fields. Columns that no long_name reads may share a title.
TEST_F(HvDfaOdvFileTest, TwoColumnsReadAsOneParameterFail)
{
  struct Case
  {
    const char* what;
    std::string title;
    std::vector<std::string> codes; // of the blocks Depth, Temperature, Salinity
    std::string complement;
  };
  const Case cases[] = {
      {"a parameter's title twice",
       k_title + ";Temperature [degF];QV:FLAG",
       {"depth", "temp", "psal"},
       "TEMP : fields 13 (Temperature) and 15 (Temperature) (line : 1)"},
      {"the level column's title twice",
       k_head + ";Depth [m];QV:FLAG;Depth [dbar];QV:FLAG;Temperature [degC];QV:FLAG",
       {"depth", "temp", "psal"},
       "DEPTH : fields 11 (Depth) and 13 (Depth) (line : 1)"},
      {"blocks whose names differ in case only",
       k_title + ";Salinity [psu];QV:FLAG",
       {"depth", "temp", "TEMP"},
       "TEMP : fields 13 (Temperature) and 15 (Salinity) (line : 1)"},
  };
  for (const Case& c : cases)
  {
    OdvRead read;
    Read(read, c.title + "\n" + Line(k_t1, "5;1;13;2;55;1"), "Depth", {"Depth", "Temperature", "Salinity"}, c.codes);
    EXPECT_TRUE(read.failed) << c.what;
    EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{"00611513", "00611501", "00611500"})) << c.what;
    EXPECT_NE(read.messages.find(HvStc_g_catManager.GetError(6, 11513) + c.complement + "\n"), std::string::npos)
        << c.what << read.messages;
    EXPECT_TRUE(read.profiles.empty()) << c.what;
  }
  OdvRead unread;
  Read(unread, k_title + ";Oxygen [ml/l];QV;Oxygen [ml/l];QV\n" + Line(k_t1, "5;1;13;2;5;1;6;1"));
  ASSERT_FALSE(unread.failed) << unread.messages;
  ExpectMeasure(unread.Record(0, 0), "TEMP", 13.0, '2');
}

// A record holds one measure of a code: a column of the depth's code other than the level column
// gives the record's depth in the place of the level column's, the level column of the depth's
// code gives it once, and no level column gives the depth 0 after the columns.
TEST_F(HvDfaOdvFileTest, EachCodeOnceInARecord)
{
  struct Case
  {
    const char* what;
    std::string title;
    std::string levelColumn;
    std::vector<std::string> codes; // of the blocks Depth, Temperature, Sounding
    std::vector<std::string> types;
    double depth;
  };
  const std::string sounding = k_title + ";Sounding [m];QV:FLAG";
  const Case cases[] = {
      {"a depth column after the level column",
       sounding,
       "Depth",
       {"depth", "temp", "deph"},
       {"DEPTH", "TEMP", "DEPH"},
       7},
      {"the level column of the depth's code",
       sounding,
       "Depth",
       {"deph", "temp", "sndg"},
       {"DEPH", "TEMP", "SNDG"},
       5},
      {"no level column", k_title, "", {"depth", "temp", "sndg"}, {"DEPTH", "TEMP", "DEPH"}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdvRead read;
    Read(read, c.title + "\n" + Line(k_t1, "5;1;13;2;7;3"), c.levelColumn, {"Depth", "Temperature", "Sounding"},
         c.codes);
    ASSERT_FALSE(read.failed) << read.messages;
    const HvDatLeveledRecord& record = read.Record(0, 0);
    EXPECT_EQ(record.GetAllMeasureTypes(), c.types);
    EXPECT_EQ(record.GetMeasureCount(), static_cast<int>(c.types.size()));
    EXPECT_EQ(record.GetMeasure("DEPH").GetValue(), c.depth);
  }
}

TEST_F(HvDfaOdvFileTest, LevelsWithinProfiles)
{
  struct Case
  {
    std::vector<std::string> depths;
    std::vector<int> levels;
  };
  const Case cases[] = {
      {{"0.0", "10.0", "10.0", "20.0"}, {0, 1, 1, 2}},
      // The first line of a profile does not set the last level value.
      {{"5.0", "5.0"}, {0, 1}},
      {{"10.5", "10.5", "12.0"}, {0, 1, 2}},
      // The last level value is held in single precision: 10.1 differs from itself each time.
      {{"10.1", "10.1", "10.1"}, {0, 1, 2}},
  };
  for (const Case& c : cases)
  {
    std::string content = k_title + "\n";
    for (const std::string& depth : c.depths)
      content += Line(k_t1, depth + ";1;13;1");
    OdvRead read;
    Read(read, content);
    ASSERT_EQ(read.profiles.size(), 1u);
    std::vector<int> levels;
    for (int i = 0; i < read.profiles[0]->GetRecordCount(); ++i)
      levels.push_back(read.Record(0, i).GetLevel());
    EXPECT_EQ(levels, c.levels) << c.depths[0];
  }
}

TEST_F(HvDfaOdvFileTest, LevelCounterBelongsToTheReader)
{
  // Lines of an older profile after those of a newer one continue the current count.
  OdvRead read;
  Read(read, k_title + "\n" + Line(k_t1, "0;1;13;1") + Line(k_t1, "10;1;13;1") + Line(k_t2, "0;1;13;1") +
                 Line(k_t2, "10;1;13;1") + Line(k_t2, "20;1;13;1") + Line(k_t1, "30;1;13;1"));
  ASSERT_EQ(read.profiles.size(), 2u);
  ASSERT_EQ(read.profiles[0]->GetRecordCount(), 3);
  EXPECT_EQ(read.Record(0, 1).GetLevel(), 1);
  EXPECT_EQ(read.Record(1, 2).GetLevel(), 2);
  EXPECT_EQ(read.Record(0, 2).GetLevel(), 3);
  ExpectMeasure(read.Record(0, 2), "DEPH", 30.0, '1');
}

TEST_F(HvDfaOdvFileTest, EmptyAndMissingValuesAndQualities)
{
  OdvRead read;
  Read(read, k_title + "\n" +
                 // Empty temperature: skipped on this line.
                 Line(k_t1, "5;1;;2") +
                 // Empty qualities: the values keep the undefined quality.
                 Line(k_t1, "6;;13;") +
                 // Trailing fields dropped by the export: the temperature and its quality.
                 Line(k_t1, "7;1") +
                 // Temperature present, its quality field missing at the end of the line.
                 Line(k_t1, "8;1;14") +
                 // Every kept value empty: a record without measures, level undefined.
                 Line(k_t1, ";;;") +
                 // Blank values count as empty.
                 Line(k_t1, " ;1; ;2") +
                 // Blanks after a value, and a decimal comma in a field too long to be copied on the stack.
                 Line(k_t1, "9 ;1;" + std::string(70, ' ') + "15,5;2"));
  ASSERT_FALSE(read.failed) << read.messages;
  ASSERT_EQ(read.profiles.size(), 1u);
  ASSERT_EQ(read.profiles[0]->GetRecordCount(), 7);
  ExpectMeasure(read.Record(0, 6), "DEPH", 9.0, '1');
  ExpectMeasure(read.Record(0, 6), "TEMP", 15.5, '2');
  EXPECT_FALSE(read.Record(0, 0).HasMeasure("TEMP"));
  ExpectMeasure(read.Record(0, 0), "DEPH", 5.0, '1');
  ExpectMeasure(read.Record(0, 1), "DEPH", 6.0, HvDat_k_undefinedChar);
  ExpectMeasure(read.Record(0, 1), "TEMP", 13.0, HvDat_k_undefinedChar);
  EXPECT_EQ(read.Record(0, 2).GetAllMeasureTypes(), (std::vector<std::string>{"DEPTH", "DEPH"}));
  ExpectMeasure(read.Record(0, 3), "TEMP", 14.0, HvDat_k_undefinedChar);
  for (int i : {4, 5})
  {
    EXPECT_EQ(read.Record(0, i).GetMeasureCount(), 0) << i;
    EXPECT_EQ(read.Record(0, i).GetLevel(), HvDat_k_undefinedInt) << i;
  }
}

TEST_F(HvDfaOdvFileTest, PositionsAndDateTimes)
{
  OdvRead read;
  Read(read, k_title + "\n" + Line("P", "", "43.5", k_t1, "1", "5;1;13;1") +
                 Line("P", "190", " ", k_t2, "1", "5;1;13;1") +
                 // Impossible dates share the one undefined date-time.
                 Line("P", "1", "2", "2009-02-30T12:00:00", "8", "5;1;13;1") +
                 Line("P", "1", "2", "2009-13-01T12:00:00", "1", "5;1;13;1") +
                 // Hours, minutes and seconds are added as they stand; a fraction of 0 changes nothing.
                 Line("P", "1", "2", "2009-11-17T25:61:00.000", "1", "5;1;13;1") +
                 // A part may have a sign, as atoi reads it.
                 Line("P", "1", "2", "2009-11-16T+2:-5:00", "1", "5;1;13;1") +
                 // The seconds are two characters; a digit after them is not read.
                 Line("P", "1", "2", "2009-11-15T00:00:017", "1", "5;1;13;1"));
  ASSERT_FALSE(read.failed) << read.messages;
  ASSERT_EQ(read.profiles.size(), 6u);
  // An empty angle is the one of the lines above; before any, undefined, not 0. The longitude is
  // normalised.
  EXPECT_EQ(read.profiles[0]->GetPosition().GetLongitude().Get(), HvDat_k_undefinedDouble);
  EXPECT_EQ(read.profiles[0]->GetPosition().GetLatitude().Get(), 43.5);
  EXPECT_EQ(read.profiles[1]->GetPosition().GetLongitude().Get(), -170.0);
  EXPECT_EQ(read.profiles[1]->GetPosition().GetLatitude().Get(), 43.5);
  EXPECT_EQ(read.profiles[2]->GetDateTime(), HvDat_k_undefinedDateTime);
  EXPECT_EQ(read.profiles[2]->GetDateTimeQuality(), '8');
  EXPECT_EQ(read.profiles[2]->GetRecordCount(), 2);
  EXPECT_EQ(read.profiles[3]->GetDateTime(), Time(18, 11, 2009, 2, 1, 0));
  EXPECT_EQ(read.profiles[4]->GetDateTime(), Time(16, 11, 2009, 1, 55, 0));
  EXPECT_EQ(read.profiles[5]->GetDateTime(), Time(15, 11, 2009, 0, 0, 1));
}

// The time holds whole seconds: a fraction of a second rounds to the nearest one, half a second up,
// over the day's end too; one warning names the first time rounded and counts them. Lines whose
// times differ but round to one second make one profile, which is named as rounding's doing.
TEST_F(HvDfaOdvFileTest, FractionsOfASecondRoundToTheNearestSecond)
{
  const std::string rounded = HvStc_g_catManager.GetError(6, 11515);
  const struct
  {
    std::string field;
    HvPltTime time;
    bool named;
  } cases[] = {
      {"2006-06-01T00:59:59.999", Time(1, 6, 2006, 1, 0, 0), true},
      {"2006-06-01T00:59:59.4", Time(1, 6, 2006, 0, 59, 59), true},
      {"2006-06-01T00:59:59.49999", Time(1, 6, 2006, 0, 59, 59), true},
      {"2006-06-01T23:59:59.5", Time(2, 6, 2006, 0, 0, 0), true},
      {"2006-12-31T23:59:59.5Z", Time(1, 1, 2007, 0, 0, 0), true},
      {"2006-06-01T12:00:00,5", Time(1, 6, 2006, 12, 0, 1), true},
      {"2006-06-01T12:00:00.000", Time(1, 6, 2006, 12, 0, 0), false},
      {"2006-06-01T12:00:00.", Time(1, 6, 2006, 12, 0, 0), false},
  };
  for (const auto& c : cases)
  {
    OdvRead read;
    Read(read, k_title + "\n" + Line(c.field, "5;1;13;1") + Line(c.field, "10;1;12;1"));
    ASSERT_FALSE(read.failed) << c.field << read.messages;
    ASSERT_EQ(read.profiles.size(), 1u) << c.field;
    EXPECT_EQ(read.profiles[0]->GetDateTime(), c.time) << c.field;
    EXPECT_EQ(read.profiles[0]->GetRecordCount(), 2) << c.field;
    const std::string named = "00611515 " + rounded + c.field + " (line : 2); times rounded : 2\n";
    EXPECT_EQ(read.messages.find(named) != std::string::npos, c.named) << read.messages;
    EXPECT_EQ(read.MessageNumbers(), c.named ? std::vector<std::string>{"00611515"} : std::vector<std::string>())
        << c.field;
  }

  // 2 Hz: 00.5 and 01.0 round to one second; the later line is named with the profile's first.
  OdvRead read;
  Read(read, k_title + "\n" + Line("2006-06-01T00:00:00.0", "5;1;13;1") + Line("2006-06-01T00:00:00.5", "5;1;14;1") +
                 Line("2006-06-01T00:00:01.0", "5;1;15;1") + Line("2006-06-01T00:00:01.5", "5;1;16;1") +
                 Line("2006-06-01T00:00:02.0", "5;1;17;1"));
  ASSERT_FALSE(read.failed) << read.messages;
  ASSERT_EQ(read.profiles.size(), 3u);
  const int records[] = {1, 2, 2};
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(read.profiles[i]->GetDateTime(), Time(1, 6, 2006, 0, 0, static_cast<int>(i))) << i;
    EXPECT_EQ(read.profiles[i]->GetRecordCount(), records[i]) << i;
  }
  EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{"00611515", "00611516"}));
  EXPECT_NE(read.messages.find(HvStc_g_catManager.GetError(6, 11516) +
                               "line 4 : 2006-06-01T00:00:01.0; line 3, the first of 2006-06-01T00:00:01Z (lines : 2)"),
            std::string::npos)
      << read.messages;
}

// ODV's station export writes a station's metadata (cruise, station, type, date, position, the
// date and time and its flag) on its first line only: a line whose station fields are all empty
// takes the date, time and flag of the line above, as it takes the position. A line that gives
// its station but no date and time has none (the converter leaves it out, as any undated line);
// so has a first line without station fields.
TEST_F(HvDfaOdvFileTest, StationExportLinesTakeTheDateAndTimeAbove)
{
  const std::string later = ";;;;;;;;;;;";
  OdvRead read;
  Read(read, k_title + "\n" + later + "1;1;20;1\n" + Line("FHZI", "-4,25", "43,5", k_t1, "2", "10;1;5;1") + later +
                 "20;1;6;1\n" + later + "30;1;7;1\n" + Line("FHZI", "-4,5", "44", k_t2, "1", "10;1;8;1") +
                 " ; ;;;; ;;;;;;20;1;9;1\n" + Line("FHZI", "-4,5", "44", "", "", "5;1;4;1") + later + "6;1;3;1\n");
  ASSERT_FALSE(read.failed) << read.messages;
  EXPECT_EQ(read.MessageNumbers(), std::vector<std::string>()) << read.messages;
  ASSERT_EQ(read.profiles.size(), 3u);
  // The first line, with no station above it, and the station without a date: one undated profile.
  EXPECT_EQ(read.profiles[0]->GetDateTime(), HvDat_k_undefinedDateTime);
  EXPECT_EQ(read.profiles[0]->GetRecordCount(), 3);
  EXPECT_EQ(read.Record(0, 1).GetLine(), 8);
  EXPECT_EQ(read.profiles[1]->GetDateTime(), Time(17, 11, 2009, 6, 30, 0));
  EXPECT_EQ(read.profiles[1]->GetDateTimeQuality(), '2');
  EXPECT_EQ(read.profiles[1]->GetRecordCount(), 3);
  EXPECT_EQ(read.profiles[2]->GetDateTime(), Time(17, 11, 2009, 7, 30, 0));
  EXPECT_EQ(read.profiles[2]->GetDateTimeQuality(), '1');
  EXPECT_EQ(read.profiles[2]->GetRecordCount(), 2);
  EXPECT_EQ(read.profiles[2]->GetPosition().GetLatitude().Get(), 44.0);
  ExpectMeasure(read.Record(2, 1), "TEMP", 9, '1');
}

// ODV writes a station's metadata on its first line only: the lines after it, each a profile of
// a time series, take the position of the lines above until a line gives another.
TEST_F(HvDfaOdvFileTest, LinesWithoutMetadataTakeThePositionAbove)
{
  const std::string k_t3 = "2009-11-17T08:30:00";
  const std::string k_t4 = "2009-11-17T09:30:00";
  OdvRead read;
  Read(read, k_title + "\n" + Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") +
                 Line("", "", "", k_t1, "1", "20;1;6;1") + Line("", "", "", k_t2, "1", "10;1;7;1") +
                 Line("FHZI", "-4,5", "44", k_t3, "1", "10;1;8;1") + Line("", " ", "", k_t4, "1", "10;1;9;1"));
  ASSERT_FALSE(read.failed) << read.messages;
  EXPECT_TRUE(read.Warnings().empty()) << read.messages;
  const std::pair<double, double> expected[] = {{-4.25, 43.5}, {-4.25, 43.5}, {-4.5, 44.0}, {-4.5, 44.0}};
  ASSERT_EQ(read.profiles.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(read.profiles[i]->GetPosition().GetLongitude().Get(), expected[i].first) << i;
    EXPECT_EQ(read.profiles[i]->GetPosition().GetLatitude().Get(), expected[i].second) << i;
  }
  EXPECT_EQ(read.profiles[0]->GetRecordCount(), 2);
  EXPECT_EQ(read.techData.GetTechData("SHIP_CODE").GetStringValue(), "FHZI");
}

// Lines of one date and time go into one profile at its first line's position. The first line
// whose platform code or position differs from that line's is named, once per file; a blank field
// or the same number written otherwise differs from nothing.
TEST_F(HvDfaOdvFileTest, ALineOfAnotherPlatformOrPositionInAProfileIsNamed)
{
  const std::string k_t3 = "2009-11-17T08:30:00";
  const std::string merged = HvStc_g_catManager.GetError(6, 11511);
  struct Case
  {
    const char* what;
    std::string lines;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"the same written otherwise",
       Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") + Line(" FHZI ", "-4.250", "43.5", k_t1, "1", "20;1;5;1") +
           Line("FHZI", "355.75", "43.5", k_t1, "1", "30;1;5;1"),
       {}},
      {"blank fields",
       Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") + Line("", "", " ", k_t1, "1", "20;1;5;1"),
       {}},
      {"another platform",
       Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") + Line("FHZJ", "-4,25", "43,5", k_t1, "1", "20;1;5;1"),
       {merged + "FHZJ, -4.25, 43.5 (line : 3); first line of " + k_t1 + " : FHZI, -4.25, 43.5"}},
      // A line without metadata is of the platform above.
      {"another platform after a line without metadata",
       Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") + Line("", "", "", k_t2, "1", "10;1;5;1") +
           Line("FHZJ", "-4,25", "43,5", k_t2, "1", "20;1;5;1"),
       {merged + "FHZJ, -4.25, 43.5 (line : 4); first line of " + k_t2 + " : FHZI, -4.25, 43.5"}},
      {"another latitude",
       Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") + Line("FHZI", "-4,25", "44", k_t1, "1", "20;1;5;1"),
       {merged + "FHZI, -4.25, 44 (line : 3); first line of " + k_t1 + " : FHZI, -4.25, 43.5"}},
      {"another longitude, after a line like the first",
       Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") + Line("FHZI", "-4,25", "43,5", k_t1, "1", "20;1;5;1") +
           Line("FHZI", "-4", "43,5", k_t1, "1", "30;1;5;1"),
       {merged + "FHZI, -4, 43.5 (line : 4); first line of " + k_t1 + " : FHZI, -4.25, 43.5"}},
      // The line of an earlier profile that repeats the fields of the profile made just before.
      {"the fields of the profile before",
       Line("FHZI", "1", "2", k_t1, "1", "10;1;5;1") + Line("FHZI", "3", "2", k_t2, "1", "10;1;5;1") +
           Line("FHZI", "3", "2", k_t1, "1", "20;1;5;1"),
       {merged + "FHZI, 3, 2 (line : 4); first line of " + k_t1 + " : FHZI, 1, 2"}},
      // A later line of an earlier profile; only the first such line is named.
      {"staggered",
       Line("FHZI", "1", "2", k_t1, "1", "10;1;5;1") + Line("FHZI", "1", "2", k_t2, "1", "10;1;5;1") +
           Line("MOOR2", "1.5", "2", k_t1, "1", "20;1;5;1") + Line("MOOR2", "1.5", "2", k_t2, "1", "20;1;5;1"),
       {merged + "MOOR2, 1.5, 2 (line : 4); first line of " + k_t1 + " : FHZI, 1, 2"}},
      // Each platform code keeps its number when a third one comes.
      {"three platforms",
       Line("A", "1", "2", k_t1, "1", "10;1;5;1") + Line("B", "1", "2", k_t2, "1", "10;1;5;1") +
           Line("C", "1", "2", k_t3, "1", "10;1;5;1") + Line("D", "1", "2", k_t2, "1", "20;1;5;1"),
       {merged + "D, 1, 2 (line : 5); first line of " + k_t2 + " : B, 1, 2"}},
      // Profiles of two platforms, out of date order: each line is set against its own profile's
      // first line.
      {"two platforms",
       Line("A", "1", "2", k_t3, "1", "10;1;5;1") + Line("B", "1", "2", k_t1, "1", "10;1;5;1") +
           Line("A", "1", "2", k_t2, "1", "10;1;5;1") + Line("B", "1", "2", k_t1, "1", "20;1;5;1") +
           Line("A", "1", "2", k_t3, "1", "20;1;5;1") + Line("B", "1", "2", k_t2, "1", "20;1;5;1"),
       {merged + "B, 1, 2 (line : 7); first line of " + k_t2 + " : A, 1, 2"}},
      // Undated lines are left out whatever their position: they neither are named nor hide the
      // later line of another platform in a dated profile.
      {"undated stations before another platform",
       Line("A", "1", "2", "", "1", "10;1;5;1") + Line("B", "3", "4", "", "1", "10;1;5;1") +
           Line("A", "1", "2", k_t1, "1", "10;1;5;1") + Line("B", "3", "4", k_t1, "1", "20;1;5;1"),
       {merged + "B, 3, 4 (line : 5); first line of " + k_t1 + " : A, 1, 2"}},
  };
  for (const Case& c : cases)
  {
    OdvRead read;
    Read(read, k_title + "\n" + c.lines);
    ASSERT_FALSE(read.failed) << c.what << read.messages;
    EXPECT_EQ(read.Warnings(), c.warnings) << c.what;
    // Also in the log (here the error stream), with its number.
    EXPECT_EQ(read.MessageNumbers(), std::vector<std::string>(c.warnings.size(), "00611511")) << c.what;
  }

  // A line whose time rounding alone makes the profile's is named with the profile's time.
  OdvRead read;
  Read(read,
       k_title + "\n" + Line("A", "1", "2", k_t1, "1", "10;1;5;1") + Line("B", "1", "2", k_t1 + ".2", "1", "20;1;5;1"));
  EXPECT_NE(read.messages.find(merged + "B, 1, 2 (line : 3); first line of " + k_t1 + " : A, 1, 2"), std::string::npos)
      << read.messages;
}

// A latitude beyond a pole leaves the profile that its line starts without a position; the first
// such line is named, once per file. On a later line of a profile the latitude is not used, and
// it differs from nothing, as the profile's own position would take it.
TEST_F(HvDfaOdvFileTest, ALatitudeBeyondAPoleIsNamedOnce)
{
  const std::string k_t3 = "2009-11-17T08:30:00";
  const std::string k_t4 = "2009-11-17T09:30:00";
  OdvRead read;
  Read(read,
       k_title + "\n" + Line("FHZI", "-4,25", "43,5", k_t1, "1", "10;1;5;1") +
           Line("FHZI", "-4,25", "95", k_t1, "1", "20;1;5;1") + Line("FHZI", "-4,25", "-90,5", k_t2, "1", "10;1;5;1") +
           Line("FHZI", "-4,25", "95", k_t3, "1", "10;1;5;1") + Line("FHZI", "-4,25", "-90", k_t4, "1", "10;1;5;1"));
  ASSERT_FALSE(read.failed) << read.messages;
  EXPECT_EQ(read.Warnings(), (std::vector<std::string>{HvStc_g_catManager.GetError(6, 11512) + "-90.5 (line : 4)"}));
  EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{"00611512"}));
  ASSERT_EQ(read.profiles.size(), 4u);
  EXPECT_EQ(read.profiles[0]->GetPosition().GetLatitude().Get(), 43.5);
  EXPECT_TRUE(read.profiles[1]->GetPosition().GetLatitude().IsBad());
  EXPECT_TRUE(read.profiles[2]->GetPosition().GetLatitude().IsBad());
  EXPECT_EQ(read.profiles[3]->GetPosition().GetLatitude().Get(), -90.0);
}

// A flag outside the digits (a letter, as some exports write) is kept as it is; the first one of
// each code is named with its line and the byte it is stored as.
TEST_F(HvDfaOdvFileTest, QualityFlagsOutsideTheDigitsAreKeptAndNamedOncePerCode)
{
  const std::string outside = HvStc_g_catManager.GetError(6, 11600);
  OdvRead read;
  Read(read, k_title + "\n" + Line(k_t1, "10;1;12.5;A") + Line(k_t1, "20;Q;12.5;Q") + Line(k_t2, "10;;12.5;") +
                 Line(k_t2, "20;9;12.5;0"));
  ASSERT_FALSE(read.failed) << read.messages;
  ExpectMeasure(read.Record(0, 0), "TEMP", 12.5, 'A');
  ExpectMeasure(read.Record(0, 1), "DEPH", 20, 'Q');
  // The level column gives two variables, its own and DEPH.
  EXPECT_EQ(read.Warnings(), (std::vector<std::string>{outside + "TEMP : A, stored as 17 (line : 2)",
                                                       outside + "DEPTH : Q, stored as 33 (line : 3)",
                                                       outside + "DEPH : Q, stored as 33 (line : 3)"}));
  EXPECT_EQ(read.MessageNumbers(), std::vector<std::string>(3, "00611600"));
}

TEST_F(HvDfaOdvFileTest, UnreadableDataLinesFailNamingTheLine)
{
  struct Case
  {
    std::string line;
    std::string number;
    std::string complement;
  };
  const Case cases[] = {
      {"FHZI;S1;C;;1;2;cdi;486;100;" + k_t1 + "\n", "00611505", ": 10 (line : 3)"},
      {"x\n", "00611505", ": 1 (line : 3)"},
      {Line(k_t1.substr(0, 16), "5;1;13;1"), "00611506", "2009-11-17T06:30 (line : 3)"},
      {Line("FHZI", "1", "2", k_t1, "", "5;1;13;1"), "00611507", k_t1 + " (line : 3)"},
      {Line(k_t1, "5;1;13,2.5;1"), "00611508", "Temperature : 13,2.5 (line : 3)"},
      {Line(k_t1, "5;1;abc;1"), "00611508", "Temperature : abc (line : 3)"},
      // A control character of the line is written escaped.
      {Line(k_t1, std::string("5;1;1\0x;1", 9)), "00611508", "Temperature : 1\\x00x (line : 3)"},
      {Line(k_t1, "5 m;1;13;1"), "00611508", "Depth : 5 m (line : 3)"},
      {Line("FHZI", "4W", "2", k_t1, "1", "5;1;13;1"), "00611509", "longitude : 4W (line : 3)"},
      // Not a number and the infinities are read by the C library, but are no values.
      {Line(k_t1, "5;1;nan;1"), "00611508", "Temperature : nan (line : 3)"},
      {Line(k_t1, "5;1;1e999;1"), "00611508", "Temperature : 1e999 (line : 3)"},
      {Line("FHZI", "1", "-INF", k_t1, "1", "5;1;13;1"), "00611509", "latitude : -INF (line : 3)"},
      // Finite values beyond what the output's single-precision numbers hold, the level too.
      {Line(k_t1, "5;1;9e307;1"), "00611510", "Temperature : 9e307 (line : 3)"},
      {Line(k_t1, "-3,5e38;1;13;1"), "00611510", "Depth : -3,5e38 (line : 3)"},
  };
  for (const Case& c : cases)
  {
    OdvRead read;
    Read(read, k_title + "\n" + Line(k_t1, "5;1;13;1") + c.line + Line(k_t2, "5;1;13;1"));
    EXPECT_TRUE(read.failed) << c.line;
    EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{c.number, "00611502", "00611500"})) << c.line;
    EXPECT_NE(read.messages.find(c.complement + "\n"), std::string::npos) << read.messages;
    EXPECT_NE(read.messages.find("HvDfaOdvFile 1.1 "), std::string::npos);
    // What was read before the failing line stays; the failing line adds no record.
    ASSERT_EQ(read.profiles.size(), 1u) << c.line;
    EXPECT_EQ(read.profiles[0]->GetRecordCount(), 1) << c.line;
    EXPECT_EQ(read.techData.GetTechData("SHIP_CODE").GetStringValue(), "FHZI");
  }
}

// Fields are taken by position: a title line that says they would be misread fails before any
// data line, naming the file and the line of the titles; titles that name no position pass.
TEST_F(HvDfaOdvFileTest, TitleLinesThatThePositionsWouldMisreadFail)
{
  const std::string swapped =
      HvStcTools_ReplaceAll(k_title, "Longitude [degrees_east];Latitude [degrees_north]", "LAT;lon [deg]");
  const std::string tabs = HvStcTools_ReplaceAll(k_title, ";", "\t");
  struct Case
  {
    const char* what;
    std::string title;
    std::string number; // empty: read
    std::string complement;
  };
  const Case cases[] = {
      {"latitude before longitude",
       HvStcTools_ReplaceAll(k_title, "Longitude [degrees_east];Latitude [degrees_north]",
                             "Latitude [degrees_north];Longitude [degrees_east]"),
       "00611533", ", line 2 : field 4 Latitude [degrees_north], field 5 Longitude [degrees_east]"},
      {"short titles, any case", swapped, "00611533", ", line 2 : field 4 LAT, field 5 lon [deg]"},
      {"separated by tabs", tabs, "00611534", ", line 2"},
      {"separated by tabs, with a ; in a title", HvStcTools_ReplaceAll(tabs, "Cruise", "Cruise;Ship"), "00611534",
       ", line 2"},
      // Controls: named neither way round, or one of them only.
      {"titles that name no position",
       HvStcTools_ReplaceAll(k_title, "Longitude [degrees_east];Latitude [degrees_north]", "X;Y"), "", ""},
      {"the latitude in field 4 alone",
       HvStcTools_ReplaceAll(k_title, "Longitude [degrees_east];Latitude [degrees_north]", "Latitude;Y"), "", ""},
      {"the usual order", k_title, "", ""},
  };
  for (const Case& c : cases)
  {
    OdvRead read;
    Read(read, "/comment\n" + c.title + "\n" + Line(k_t1, "5;1;13;2"));
    EXPECT_EQ(read.failed, !c.number.empty()) << c.what << read.messages;
    if (c.number.empty())
      continue;
    EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{c.number, "00611501", "00611500"})) << c.what;
    EXPECT_NE(read.messages.find(HvStc_g_catManager.GetError(6, std::stoi(c.number.substr(3))) + dir.File("input.txt") +
                                 c.complement + "\n"),
              std::string::npos)
        << c.what << read.messages;
    EXPECT_TRUE(read.profiles.empty()) << c.what;
  }
}

TEST_F(HvDfaOdvFileTest, FilesWithoutTitleLineFail)
{
  // Told as a file without a title line, which it names, not as a read past its end.
  for (const std::string content : {"", "/only a comment\n", "/only a comment", "/one\n/two\n"})
  {
    OdvRead read;
    Read(read, content);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.MessageNumbers(), (std::vector<std::string>{"00611535", "00611501", "00611500"})) << content;
    EXPECT_NE(read.messages.find(HvStc_g_catManager.GetError(6, 11535) + dir.File("input.txt") + "\n"),
              std::string::npos)
        << read.messages;
    EXPECT_TRUE(read.profiles.empty());
  }
  // A file shorter than a byte-order mark is read from its start: here a title without columns.
  OdvRead shortFile;
  Read(shortFile, "ab");
  EXPECT_EQ(shortFile.MessageNumbers(), (std::vector<std::string>{"00611530", "00611501", "00611500"}))
      << shortFile.messages;
}

TEST_F(HvDfaOdvFileTest, FilesWithoutDataLinesGiveNoProfile)
{
  for (const std::string tail : {"", "\n", "\r\n", "\n\n  \n", "\r\n\r\n", "\n \r\n\t"})
  {
    OdvRead read;
    Read(read, "/comment\n" + k_title + tail);
    EXPECT_FALSE(read.failed) << read.messages;
    EXPECT_TRUE(read.profiles.empty());
    EXPECT_EQ(read.techData.GetTechDataCount(), 0);
  }
}

TEST_F(HvDfaOdvFileTest, CrLfLineEndsBlankLinesAndByteOrderMark)
{
  const std::string lines = k_title + "\n" + Line(k_t1, "5;1;13;2") + Line(k_t1, "6;1;14;2") + Line(k_t2, "7;1;15;2");
  OdvRead plain;
  Read(plain, "/comment\n" + lines);
  ASSERT_FALSE(plain.failed) << plain.messages;

  std::string crlf;
  for (char c : "/comment\n" + lines)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Blank lines, blanks and carriage-return lines between data lines and after the last.
  std::string spaced = "/comment\n" + k_title + "\n" + Line(k_t1, "5;1;13;2") + "\n   \n" + "  " +
                       Line(k_t1, "6;1;14;2") + "\r\n \r\n" + Line(k_t2, "7;1;15;2") + "\n\r\n  \n";
  const std::string variants[] = {crlf, spaced, "\xEF\xBB\xBF/comment\n" + lines};
  for (const std::string& content : variants)
  {
    OdvRead read;
    Read(read, content);
    ASSERT_FALSE(read.failed) << read.messages;
    EXPECT_TRUE(read.Warnings().empty());
    ASSERT_EQ(read.profiles.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p)
      EXPECT_TRUE(*read.profiles[p] == *plain.profiles[p]) << p;
    EXPECT_EQ(read.techData.GetTechData("SHIP_CODE").GetStringValue(), "FHZI");
  }
}

TEST_F(HvDfaOdvFileTest, ManyDistinctDateTimesReadWithoutScanningTheProfiles)
{
  // One profile per line: finding a line's profile by a scan of the list would cost the
  // square of the line count.
  constexpr int k_lines = 200000;
  std::string content = k_title + "\n";
  content.reserve(static_cast<std::size_t>(k_lines) * 80);
  const HvPltTime start = Time(1, 1, 2000, 0, 0, 0);
  for (int i = 0; i < k_lines; ++i)
    content += Line((start + 60 * i).Format("%Y-%m-%dT%H:%M:%S"), "5;1;13.5;1");
  OdvRead read;
  const auto begin = std::chrono::steady_clock::now();
  Read(read, content);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ASSERT_FALSE(read.failed);
  ASSERT_EQ(read.profiles.size(), static_cast<std::size_t>(k_lines));
  EXPECT_EQ(read.profiles.back()->GetDateTime(), start + 60 * (k_lines - 1));
  EXPECT_LT(seconds, 10.0);
}
} // namespace

// Taking the profiles hands over the list GetProfiles gives, then leaves the reader with none, so
// that a reader going out of scope and its caller never hold the list twice; the next reading
// starts afresh.
TEST_F(HvDfaOdvFileTest, TakenProfilesLeaveTheReaderEmpty)
{
  const std::string path = dir.File("input.txt");
  HvTest::WriteFile(path, k_title + "\n" + Line("FHZI", "1", "2", k_t1, "1", "10;1;12;1") +
                              Line("FHZI", "1", "2", k_t2, "1", "10;1;13;1"));
  HvDfaOdvFile file("");
  file.SetFileName(path);
  OdvRead seen;
  OdvRead taken;
  const HvTest::Output output = HvTest::Capture([&] {
    HvStc_g_report.Begin("function", "comment", HvPltTime());
    file.Open(HvDfaAsciiLineFile_e_read);
    file.SetLevelColumn("Depth");
    file.ReadContent({"Depth", "Temperature"}, {"deph", "temp"});
    file.Close();
    HvStc_g_report.End();
  });
  file.GetProfiles(seen.profiles);
  file.TakeProfiles(taken.profiles);
  ASSERT_EQ(taken.profiles.size(), 2u) << output.err;
  EXPECT_EQ(taken.profiles, seen.profiles);
  // Owned once: the taken list deletes them.
  seen.profiles.clear();
  std::vector<HvDatProfile*> left{nullptr};
  file.GetProfiles(left);
  EXPECT_TRUE(left.empty());
  file.TakeProfiles(left);
  EXPECT_TRUE(left.empty());
}
