#ifndef HvDfaOdvFile_h
#define HvDfaOdvFile_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "HvDatCode.h"
#include "HvDatLeveledRecord.h"
#include "HvDatPhysicalParameterList.h"
#include "HvDatPosition.h"
#include "HvDatProfile.h"
#include "HvDatTechFileData.h"
#include "HvDfaAsciiLineFile.h"
#include "HvDfaProfileCollection.h"
#include "HvPltTime.h"

// Reader of an ODV spreadsheet file: "/" comment lines, a title line, then ";"-separated data
// lines whose fields 0, 4, 5, 9 and 10 are the platform code, the longitude, the latitude, the
// date and time (yyyy-mm-ddThh:mm:ss) and its quality. A title from position 11 on that holds a
// "[" names a parameter column (the text before the "[", blanks stripped); the columns whose name
// is one of the configured long names are read, each with its quality in the next field. Every
// data line becomes one leveled record of the profile of its date and time: a fraction of a second
// after the seconds rounds to the nearest second, and a line without any station field (fields 0
// to 10, as ODV's station export leaves a station's later lines) has the platform, position, date
// and time of the line above.
class HvDfaOdvFile : public HvDfaAsciiLineFile
{
public:
  explicit HvDfaOdvFile(const std::string& fileName);
  ~HvDfaOdvFile() override;

  // Name (without unit) of the column that gives each line's level and depth.
  void SetLevelColumn(const std::string& column) { levelColumn = column; }
  // Reads the open file from its current position; codes[i] is the code of longNames[i].
  void ReadContent(const std::vector<std::string>& longNames, const std::vector<std::string>& codes);
  // The profiles of the last read; the caller takes them over (the reader never deletes them).
  void GetProfiles(std::vector<HvDatProfile*>& list) const { list = collection.Profiles(); }
  // The same profiles handed over without a copy of the list: the reader holds none after it.
  void TakeProfiles(std::vector<HvDatProfile*>& list);
  void GetTechFileData(HvDatTechFileData& data) const { data = collection.techFileData; }

  HvDfaOdvFile(const HvDfaOdvFile&) = delete;
  HvDfaOdvFile& operator=(const HvDfaOdvFile&) = delete;

private:
  // The columns that are read, in title order: position of the title, its name, and the
  // configured code in upper case (the measure type).
  struct KeptColumn
  {
    int position;
    std::string name;
    HvDatCode type;
    // Whether the next field is the column's quality: not when the next column is a parameter.
    bool qualityNext;
    bool valued = false; // whether a data line gave the column a value
  };
  enum class NumberField
  {
    blank,
    number,
    other
  };

  void SkipComments();
  void ReadFileHeader(const std::vector<std::string>& longNames, const std::vector<std::string>& codes,
                      std::vector<KeptColumn>& keptColumns, int& levelPosition);
  // Refuses a title line that the reading by position would misread: fields separated by tabs, or
  // the latitude titled before the longitude.
  void CheckTitles(const std::vector<std::string>& titles) const;
  // "file, line n", n the line of the column titles; and that followed by " : what".
  std::string TitleLine() const;
  std::string TitleLineComplement(const std::string& what) const;
  void ReadDatas(std::vector<KeptColumn>& keptColumns, int levelPosition);
  // The steps of a data line, whose fields carry holds.
  struct LineCarry;
  // The platform code, longitude and latitude of the line, those of the lines above where it
  // leaves them empty.
  std::string_view ReadLineStation(LineCarry& carry, double& longitude, double& latitude);
  // The line's date and time: its own, rounded to the second, or the line above's for a line
  // without any station field; undefined for a line that gives its station but no date.
  HvPltTime ReadLineDateTime(LineCarry& carry);
  // The profile of the line's date and time, made at the line's position when there is none; a
  // line that joins one made by an earlier line is compared with it.
  HvDatProfile* LineProfile(LineCarry& carry, const HvPltTime& dateTime, std::string_view platform, double longitude,
                            double latitude);
  // The measures of the kept columns that the line gives a value, and its level and depth.
  void ReadLineMeasures(LineCarry& carry, std::vector<KeptColumn>& keptColumns, int levelPosition,
                        HvDatLeveledRecord& record);
  // The codes that a line's measures take, in their order: each kept column's, the depth after the
  // level column where that is of another code, or the depth alone without a level column.
  static std::vector<HvDatCode> LineCodes(const std::vector<KeptColumn>& keptColumns, int levelPosition,
                                          const HvDatCode& depthType);
  // The line's measure (carry.measure) into its record: appended where the line's codes are
  // distinct, else in the place of one of its code.
  static void AddLineMeasure(const LineCarry& carry, HvDatLeveledRecord& record);
  // A warning for each parameter whose column gave no value on any data line: it gets no
  // variable, which the user would otherwise not notice.
  void WarnColumnsWithoutValue(const std::vector<KeptColumn>& keptColumns) const;
  HvDatProfile* GetProfile(const HvPltTime& dateTime, char quality, const HvDatPosition& position, int& levelCounter,
                           int& newProfile);

  // Notes the platform code of the profile just made from the current line, its first line.
  void NoteFirstLinePlatform(std::string_view platform);
  // The current line joins the profile at place `found`, made by an earlier line: warns, once per
  // file, when its platform code or position differs from those of the profile's first line
  // (a blank field differs from nothing), naming the profile's date and time.
  void CheckPlatformAndPosition(std::size_t found, std::string_view platform, double longitude, double latitude);
  // The second to add to the seconds of a date-time field yyyy-mm-ddThh:mm:ss that a fraction of a
  // second may follow: 1 from half a second on, else 0 (a rounding is noted for the warning);
  // offset becomes the fraction less that second, what the field's time lies off the time given.
  int RoundedSecond(std::string_view text, double& offset);
  // The current line, whose date-time field is text, joins a profile of another time that
  // rounding to the second made the same: the first is noted, the others counted.
  void NoteRoundedTimeJoined(const HvDatProfile& profile, std::string_view text);
  // The warnings of the times rounded and of the lines that rounding put into one profile.
  void WarnRoundedTimes() const;
  // Skips blanks and line feeds up to the next data line or the end of the file.
  void SkipBlanks();
  // Reads a number field (decimal comma allowed) into value; false, value untouched, when the
  // field is empty or blank. A field that holds anything else than a number fails with the
  // message given, naming the column and the line.
  bool ReadNumber(std::string_view field, int number, std::string_view column, double& value) const;
  static NumberField ParseNumber(std::string_view field, double& value);
  static NumberField ParseWholeNumber(std::string_view text, double& value);
  // Sends the message with detail and the current line number as complement, then throws.
  [[noreturn]] void FailLine(int sourceLine, int number, const std::string& detail) const;

  // The profiles and the file's technical data; its parameters stay empty: no operation reads or
  // fills them.
  HvDfaProfileCollection collection;
  std::string levelColumn;
  int titleLine = 0; // the line of the column titles, which a warning of a column names
  // The platform code of each profile's first line, by number: platforms holds each code met
  // once, profilePlatforms the number of each profile by its place in the collection. While every
  // profile has the code of the first, number 0, profilePlatforms stays empty.
  std::vector<std::string> platforms;
  std::unordered_map<std::string, std::uint32_t> platformNumbers;
  std::vector<std::uint32_t> profilePlatforms;
  // The platform field of the last profile made, as written, and the number of its code: the
  // next profile mostly has the same.
  std::string lastPlatformField;
  std::uint32_t lastPlatformNumber = 0;
  // Whether lines are still compared with their profile's first line: false once a line of
  // another platform or position was reported (one warning per file).
  bool comparePlatformAndPosition = true;
  // Whether a latitude beyond a pole was reported (one warning per file).
  bool beyondPoleReported = false;
  // The fields, as read, of the last line known to have the platform and position of its
  // profile's first line: the lines of a profile mostly repeat them, and a line that does needs no
  // second look.
  struct LineLikeFirst
  {
    std::size_t profile = HvDfaProfileIndex::k_none;
    double longitude = 0.0;
    double latitude = 0.0;
    std::string platform;
    bool Is(std::size_t place, std::string_view code, double lineLongitude, double lineLatitude) const
    {
      return place == profile && lineLongitude == longitude && lineLatitude == latitude && code == platform;
    }
    void Set(std::size_t place, std::string_view code, double lineLongitude, double lineLatitude)
    {
      profile = place;
      longitude = lineLongitude;
      latitude = lineLatitude;
      // Mostly the same field again: a comparison costs less than a copy.
      if (code != platform)
        platform.assign(code);
    }
  };
  LineLikeFirst lineLikeFirst;
  // Times with a fraction of a second: how many were rounded and the first (with its line), the
  // offset of each profile's first line from its whole second (by place in the collection, from the
  // first time rounded on), and the lines that joined a profile of another time so.
  struct RoundedTimes
  {
    std::uint64_t count = 0;
    std::string first;
    std::vector<double> offsets;
    std::uint64_t merged = 0;
    std::string join;
  };
  RoundedTimes rounded;
};

#endif
