#include "HvAppOceanTimeSeriesConverter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "HvAppErrorMsg.h"
#include "HvAppInfoMsg.h"
#include "HvAppOutputFile.h"
#include "HvDatDefs.h"
#include "HvDatLeveledRecord.h"
#include "HvDatTechData.h"
#include "HvDfaAsciiLineFile.h"
#include "HvDfaMedatlasTimeSeriesLevelFile.h"
#include "HvDfaNetCdfFile.h"
#include "HvDfaOceanSiteFile.h"
#include "HvDfaOdvFile.h"
#include "HvPltTime.h"
#include "HvStcAccessFilePara.h"
#include "HvStcCatManager.h"
#include "HvStcDirectory.h"
#include "HvStcError.h"
#include "HvStcFile.h"
#include "HvStcFileConf.h"
#include "HvStcLogFile.h"
#include "HvStcReport.h"
#include "HvStcSignal.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvAppOceanTimeSeriesConverter", "1.1");
constexpr int k_system = HvStc_k_systemApplication;

// Entries of the input file's technical data that become global attributes of the output,
// replacing whatever the parameter file gave for them.
constexpr struct
{
  const char* fileKey;
  const char* configurationKey;
} k_movedKeys[] = {
    {"SHIP_CODE", "wmo_platform_code"},
    {"INSTITUTION", "institution"},
    {"INVESTIGATOR", "pi_name"},
    {"COMMENT", "comment"},
};
// The value of a moved entry that the input file lacks or leaves empty.
constexpr char k_missingValue[] = " ";

// The file of the running program, as the system names it.
constexpr char k_runningProgram[] = "/proc/self/exe";

// Configuration entries reported after a successful run, in report order, with the
// information text that names each element.
constexpr struct
{
  int info;
  const char* key;
} k_reportedEntries[] = {
    {HvAppInfoMsg::k_wmoPlatformCode, "wmo_platform_code"},
    {HvAppInfoMsg::k_institution, "institution"},
    {HvAppInfoMsg::k_timeCoverageStart, "time_coverage_start"},
    {HvAppInfoMsg::k_timeCoverageEnd, "time_coverage_end"},
};

std::string Info(int number) { return HvStc_g_catManager.GetInfo(k_system, number); }

// "file, line n" of an entry of a parameter file.
std::string PlaceText(const HvStcEntryPlace& place) { return place.file + ", line " + HvStcTools_ToString(place.line); }

// A name as its slips leave it recognisable: its letters and digits, in lower case.
std::string Bare(const std::string& name)
{
  std::string bare;
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return bare;
}

// The number of letters to insert, delete or replace to make b of a.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
  {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j)
    {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The one of names that name is close to, as a slip of the keys or of memory leaves it: the same
// letters and digits whatever the case and the separators ("Units", "standard-name"), at most two
// letters apart ("unit"), or the beginning of the other or begun by it ("valid_maximum"); the
// closest of them, the first of equals; empty when none is.
std::string CloseName(const std::string& name, const std::vector<std::string>& names)
{
  // Below this length a beginning is no hint ("va" begins too many).
  constexpr std::size_t k_minBeginning = 4;
  constexpr std::size_t k_maxEdits = 2;
  const std::string bare = Bare(name);
  std::string closest;
  std::size_t best = std::string::npos;
  for (const std::string& candidate : names)
  {
    const std::string other = Bare(candidate);
    const std::size_t distance = EditDistance(bare, other);
    const std::string& shorter = bare.size() < other.size() ? bare : other;
    const std::string& longer = bare.size() < other.size() ? other : bare;
    const bool begins = shorter.size() >= k_minBeginning && longer.compare(0, shorter.size(), shorter) == 0;
    if ((distance <= k_maxEdits || begins) && distance < best)
    {
      best = distance;
      closest = candidate;
    }
  }
  return closest;
}

// The entries of one parameter file, each in the place where the file gives it last: the entries
// given again in the file take the place of the earlier ones, as in the configuration.
std::vector<const HvAppParameterEntry*> LastOfEach(const std::vector<HvAppParameterEntry>& entries)
{
  std::unordered_map<std::string, const HvAppParameterEntry*> last;
  for (const HvAppParameterEntry& entry : entries)
    last[entry.key] = &entry;
  std::vector<const HvAppParameterEntry*> kept;
  for (const HvAppParameterEntry& entry : entries)
    if (last[entry.key] == &entry)
      kept.push_back(&entry);
  return kept;
}

// Entries found by their key (each key once).
std::unordered_map<std::string, const HvAppParameterEntry*>
ByKey(const std::vector<const HvAppParameterEntry*>& entries)
{
  std::unordered_map<std::string, const HvAppParameterEntry*> byKey;
  for (const HvAppParameterEntry* entry : entries)
    byKey[entry->key] = entry;
  return byKey;
}

// The format skips words that stand outside a "name {value}" pair (so a comment line after a
// carriage-return line end does no harm), but so it also drops an entry that lost its opening
// brace, or passes a brace left over: each line that holds such words is named, with its words.
void WarnIgnoredWords(const std::string& file, std::vector<HvStcIgnoredWord> ignored)
{
  // The flattening gives the words of nested values after the top-level ones: by line here.
  std::stable_sort(ignored.begin(), ignored.end(),
                   [](const HvStcIgnoredWord& a, const HvStcIgnoredWord& b) { return a.line < b.line; });
  for (std::size_t i = 0; i < ignored.size();)
  {
    std::string words = ignored[i].word;
    std::size_t next = i + 1;
    for (; next < ignored.size() && ignored[next].line == ignored[i].line; ++next)
      words += " " + ignored[next].word;
    k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_ignoredWordsWarning,
                file + ", line " + HvStcTools_ToString(ignored[i].line) + " : " + words);
    i = next;
  }
}

// The include's entries win (stored parameter files rely on it), but a value that the user wrote
// must not vanish without a word: mostly the example metadata of a copied common file.
void WarnReplacedEntries(const std::vector<HvAppParameterEntry>& own, const std::vector<HvAppParameterEntry>& included)
{
  const auto replacing = ByKey(LastOfEach(included));
  for (const HvAppParameterEntry* entry : LastOfEach(own))
  {
    const auto found = replacing.find(entry->key);
    // The include files that are not read are told on their own.
    if (found == replacing.end() || entry->key == HvApp_k_includeKey || found->second->value == entry->value)
      continue;
    k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_includeReplacesEntry,
                entry->key + " : {" + entry->value + "} (" + PlaceText(entry->place) + ") replaced by {" +
                    found->second->value + "} (" + PlaceText(found->second->place) + ")");
  }
}

// The entries of an include file that is not read would be missing without a word: only the
// parameter file's last include is read (also when named again), and none that it names.
void WarnIncludesNotRead(const std::vector<HvAppParameterEntry>& own, const std::vector<HvAppParameterEntry>& included)
{
  std::vector<std::string> unread;
  std::string read;
  for (const HvAppParameterEntry& entry : own)
    if (entry.key == HvApp_k_includeKey)
    {
      unread.push_back(entry.value);
      read = entry.value;
    }
  for (const HvAppParameterEntry& entry : included)
    if (entry.key == HvApp_k_includeKey)
      unread.push_back(entry.value);
  unread.erase(std::remove(unread.begin(), unread.end(), read), unread.end());
  if (unread.empty())
    return;
  std::string names = unread.front();
  for (std::size_t i = 1; i < unread.size(); ++i)
    names += ", " + unread[i];
  k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_includeNotRead, names);
}

// Each entry of the configuration where it was given last, in the configuration's order: the
// include's entries replace the parameter file's.
std::vector<const HvAppParameterEntry*> LastPlaces(const std::vector<HvAppParameterEntry>& own,
                                                   const std::vector<HvAppParameterEntry>& included)
{
  const std::vector<const HvAppParameterEntry*> lastIncluded = LastOfEach(included);
  const auto fromIncluded = ByKey(lastIncluded);
  std::vector<const HvAppParameterEntry*> last;
  for (const HvAppParameterEntry* entry : LastOfEach(own))
    if (fromIncluded.count(entry->key) == 0)
      last.push_back(entry);
  last.insert(last.end(), lastIncluded.begin(), lastIncluded.end());
  return last;
}

// An entry of a block that the writer does not read reaches no attribute: named, with the
// attribute it is close to.
void WarnUnreadBlockEntries(const std::vector<const HvAppParameterEntry*>& entries)
{
  const std::vector<std::string> attributes = HvDfaOceanSiteFile::ParameterAttributeNames();
  for (const HvAppParameterEntry* entry : entries)
  {
    const std::size_t dot = entry->key.find('.');
    if (dot == std::string::npos)
      continue;
    const std::string name = entry->key.substr(dot + 1);
    if (std::find(attributes.begin(), attributes.end(), name) != attributes.end())
      continue;
    std::string complement = PlaceText(entry->place) + ", block " + entry->key.substr(0, dot) + " : " + name;
    const std::string close = CloseName(name, attributes);
    if (!close.empty())
      complement += ": did you mean " + close + "?";
    k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_unreadBlockEntry, complement);
  }
}

// The input file is the one source of these: a value of the parameter file would be lost without
// a word, also by a run that fails before it writes.
void WarnEntriesOfTheInput(const std::vector<const HvAppParameterEntry*>& entries)
{
  for (const auto& moved : k_movedKeys)
    for (const HvAppParameterEntry* entry : entries)
      if (entry->key == moved.configurationKey)
        k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_unusedEntryWarning,
                    PlaceText(entry->place) + " : " + moved.configurationKey);
}

void OpenInput(HvDfaAsciiLineFile& file, const std::string& name)
{
  file.SetFileName(name);
  file.Open(HvDfaAsciiLineFile_e_read);
}

// Puts the profiles in date-time order, so that TIME grows along the output file whatever the
// order in which the reader made them (a second series may start before the first one ends). The
// sort is stable: profiles of one date-time keep their order, and undated profiles follow every
// dated one in the reader's order.
void SortByDateTime(std::vector<HvDatProfile*>& profiles)
{
  const auto before = [](const HvDatProfile* a, const HvDatProfile* b) {
    const HvPltTime first = a->GetDateTime();
    const HvPltTime second = b->GetDateTime();
    const bool firstDated = first != HvDat_k_undefinedDateTime;
    if (firstDated != (second != HvDat_k_undefinedDateTime))
      return firstDated;
    return first < second;
  };
  // Readers mostly give the profiles in order already: one look at them, and a stable sort of an
  // ordered list would change nothing.
  if (!std::is_sorted(profiles.begin(), profiles.end(), before))
    std::stable_sort(profiles.begin(), profiles.end(), before);
}

// A time series has no place for a value without a time: the undated profiles (an impossible or
// missing date), which the sort put last, are left out with a warning that counts them and their
// records. An input whose profiles are all undated fails: there would be nothing to write.
void LeaveOutUndated(std::vector<HvDatProfile*>& profiles)
{
  std::size_t undated = 0;
  int records = 0;
  // The first input line of an undated record, for the user to look at; 0 when none is known.
  int firstLine = 0;
  while (undated < profiles.size() &&
         profiles[profiles.size() - 1 - undated]->GetDateTime() == HvDat_k_undefinedDateTime)
  {
    const HvDatProfile& profile = *profiles[profiles.size() - 1 - undated];
    records += profile.GetRecordCount();
    for (int j = 0; j < profile.GetRecordCount(); ++j)
      if (const auto* record = dynamic_cast<const HvDatLeveledRecord*>(profile.GetRecord(j)))
        if (record->GetLine() > 0 && (firstLine == 0 || record->GetLine() < firstLine))
          firstLine = record->GetLine();
    ++undated;
  }
  if (undated == 0)
    return;
  std::string counts =
      HvStcTools_ToString(static_cast<int>(undated), "%d") + " (records : " + HvStcTools_ToString(records, "%d") + ")";
  if (firstLine > 0)
    counts += "; first undated line : " + HvDatLeveledRecord::LineNumberText(firstLine);
  if (undated == profiles.size())
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_noProfileWithDate, counts);
  k_unit.Warn(k_system, __LINE__, HvAppErrorMsg::k_profilesWithoutDate, counts);
  profiles.resize(profiles.size() - undated);
}

// Takes what a reader read: the file's technical data and the profiles, of which there must be
// at least one with a date and time, in date-time order.
template <class Reader>
void TakeContent(Reader& reader, HvDatTechFileData& fileData, std::vector<HvDatProfile*>& profiles)
{
  reader.GetTechFileData(fileData);
  reader.TakeProfiles(profiles);
  SortByDateTime(profiles);
  HvStcSignal::CheckPending();
  if (profiles.empty())
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_noProfile);
  LeaveOutUndated(profiles);
}
} // namespace

HvAppOceanTimeSeriesConverter::HvAppOceanTimeSeriesConverter() : noCheck(0) {}

HvAppOceanTimeSeriesConverter::~HvAppOceanTimeSeriesConverter() = default;

void HvAppOceanTimeSeriesConverter::Run(int argc, char** argv)
{
  try
  {
    // An invalid time makes the report take the current time as the start date.
    HvStc_g_report.Begin(Info(HvAppInfoMsg::k_function), Info(HvAppInfoMsg::k_comment), HvPltTime());
    if (argc < 5)
      k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_tooFewArguments);
    // The option in the place of an argument would be taken for it: an output named -no_check.
    if (std::find_if(argv + 1, argv + 5, [](const char* a) { return std::strcmp(a, HvApp_k_noCheckOption) == 0; }) !=
        argv + 5)
    {
      std::string given = argv[1];
      for (int i = 2; i < argc; ++i)
        given += std::string(" ") + argv[i];
      k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_optionInPlaceOfArgument, given);
    }
    configurationFileName = argv[1];
    inputFileName = argv[2];
    fileType = argv[3];
    outputFileName = argv[4];
    for (int i = 5; i < argc; ++i)
    {
      if (HvStcTools_Match(argv[i], HvApp_k_noCheckOption, 1) != 1)
        k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_unknownOption, argv[i]);
      noCheck = 1;
    }
    if (fileType != HvApp_k_medatlasFileType && fileType != HvApp_k_odvFileType)
      k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_unknownInputType, fileType);
    HvAppProcess::Run();
    Commit();
  }
  catch (HvStc_e_Error)
  {
    // The run fails after all: the report's lines held back for a success are taken back and the
    // output path stays as it was.
    HvStc_g_report.Withdraw();
    outputFile.Discard();
    // A signal that arrived while the run was failing is still reported before the status.
    try
    {
      HvStcSignal::CheckPending();
    }
    catch (HvStc_e_Error)
    {
    }
    HvStc_g_report.EndFailed();
    k_unit.Send(k_system, __LINE__, HvAppErrorMsg::k_conversionFailed);
    throw;
  }
  catch (const std::bad_alloc&)
  {
    // The same for memory that ran out; its message is sent where it is caught.
    HvStc_g_report.Withdraw();
    outputFile.Discard();
    throw;
  }
}

void HvAppOceanTimeSeriesConverter::Commit()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_placeOutputFailed, [&] {
    // Everything that can fail is done: the new file is complete and on the disk, the report's
    // last lines are in its file (their copy held back). A signal that came meanwhile still stops
    // the run; this is its last safe point, so one that comes at the rename or later finds the run
    // done.
    HvStcSignal::CheckPending();
    outputFile.Commit();
    // Nothing from here changes the outcome: the new file is the output.
    HvStc_g_report.Release();
    try
    {
      outputFile.SyncFolder();
    }
    catch (const std::bad_alloc&)
    {
    }
  });
}

void HvAppOceanTimeSeriesConverter::Initialize() {}

void HvAppOceanTimeSeriesConverter::Compute()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_convertFailed, [&] {
    ReadConfigurationFile();
    CheckOutputFile();
    CheckInputNotEmpty();
    if (fileType == HvApp_k_medatlasFileType)
    {
      CheckMedatlasFile();
      ReadMedatlasFile();
    }
    else
    {
      ReadOdvFile();
    }
    WriteNetcdfFile();
  });
}

std::vector<HvAppParameterEntry> HvAppOceanTimeSeriesConverter::AddParameters(const HvStcAccessFilePara& parameters,
                                                                              const std::string& file)
{
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::vector<HvStcIgnoredWord> ignored;
  std::vector<HvStcEntryPlace> places;
  parameters.ReadAllIdentsValues(keys, values, ignored, places);
  // A text without any entry gives one nameless leaf, its whole text (or none when its only braces
  // stand in comments): mostly an input file given in the parameter file's place.
  if (keys.empty() || std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return key.empty(); }))
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_noParameterEntry, file);
  WarnIgnoredWords(file, std::move(ignored));
  std::vector<HvAppParameterEntry> entries;
  for (std::size_t i = 0; i < keys.size() && i < values.size() && i < places.size(); ++i)
  {
    // The reader and the writer find a parameter's entries under its code in lower case: a block
    // of another name would give its variable nothing.
    const std::string block = keys[i].substr(0, keys[i].find('.'));
    if (block.size() < keys[i].size() && block != HvStcTools_ToLower(block))
      k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_blockNameNotLowerCase, PlaceText(places[i]) + " : " + block);
    configuration.AddTechData(HvDatTechData(keys[i], values[i], HvDat_k_undefinedInt));
    entries.push_back(HvAppParameterEntry{keys[i], values[i], places[i]});
  }
  return entries;
}

void HvAppOceanTimeSeriesConverter::ReadConfigurationFile()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_readParametersFailed, [&] {
    HvStcAccessFilePara parameters;
    parameters.SetByFile(configurationFileName);
    const std::vector<HvAppParameterEntry> own = AddParameters(parameters, configurationFileName);
    std::vector<HvAppParameterEntry> included;
    // One level of inclusion, relative to the parameter file's directory; an "include" inside
    // the included file only replaces the entry.
    if (configuration.HasTechData(HvApp_k_includeKey) == 1)
    {
      const std::string name = configuration.GetTechData(HvApp_k_includeKey).GetStringValue();
      // A parameter file may come from outside: what it includes stays in its own folder.
      if (name.find('/') != std::string::npos)
        k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_includeFileOutsideFolder, name);
      includeFileName = HvStcDirectory::GetPath(configurationFileName) + "/" + name;
      std::string text;
      HvStcFile::RegularFileToString(includeFileName, text);
      HvStcAccessFilePara includedText;
      includedText.SetByString(text);
      includedText.SetSourceName(includeFileName);
      included = AddParameters(includedText, includeFileName);
    }
    WarnReplacedEntries(own, included);
    WarnIncludesNotRead(own, included);
    const auto last = LastPlaces(own, included);
    WarnUnreadBlockEntries(last);
    WarnEntriesOfTheInput(last);
  });
}

void HvAppOceanTimeSeriesConverter::CheckInputNotEmpty() const
{
  // An empty input fails where its first line is read, on a message that names neither the file
  // nor its emptiness. A pipe or device is left to its reader: empty now, it may not stay so.
  struct stat status;
  if (stat(inputFileName.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0)
    k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_emptyInput, inputFileName);
}

void HvAppOceanTimeSeriesConverter::CheckMedatlasFile()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_checkLayoutFailed, [&] {
    // The input is opened twice, checked then read: a pipe would be used up by the check and a
    // device or folder holds no layout. A missing file fails at the open, naming it.
    struct stat status;
    if (stat(inputFileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
      k_unit.Fail(k_system, __LINE__, HvAppErrorMsg::k_medatlasNotRegular, inputFileName);
    std::vector<std::string> deviations;
    auto list = [&] {
      for (const std::string& deviation : deviations)
      {
        HvStcSignal::CheckPending(); // a long list ends at a signal
        HvStc_g_report.AddValue(Info(HvAppInfoMsg::k_deviation), deviation);
      }
    };
    {
      HvDfaMedatlasTimeSeriesLevelFile file("");
      OpenInput(file, inputFileName);
      try
      {
        file.CheckContent(deviations);
      }
      catch (HvStc_e_Error)
      {
        // What the check found before it stopped tells the user more than its failure alone
        // (another format, a wrong data line count).
        list();
        throw;
      }
      file.Close();
    }
    HvStcSignal::CheckPending();
    if (deviations.empty())
      return;
    if (noCheck == 1)
      k_unit.WarnInfo(k_system, __LINE__, HvAppInfoMsg::k_deviationsLetThrough);
    else
      k_unit.Send(k_system, __LINE__,
                  HvAppErrorMsg::k_layoutDeviations); // the run's first error: the report's error element
    list();
    if (noCheck != 1)
      throw HvStc_e_errorRaised;
  });
}

void HvAppOceanTimeSeriesConverter::ReadMedatlasFile()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_readMedatlasFailed, [&] {
    HvDfaMedatlasTimeSeriesLevelFile file("");
    OpenInput(file, inputFileName);
    file.ReadContent();
    file.Close();
    TakeContent(file, fileData, profiles);
  });
}

void HvAppOceanTimeSeriesConverter::ReadOdvFile()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_readOdvFailed, [&] {
    HvDfaOdvFile file("");
    HvStcFileConf globalConfiguration;
    // Its own messages are sent already.
    if (globalConfiguration.IsBad() == 1)
      throw HvStc_e_errorRaised;
    odvLevelColumn = globalConfiguration.GetBlockValue(HvApp_k_converterBlock, HvApp_k_odvLevelColumnKey);

    // Every entry code.long_name maps the ODV column of that name to the code.
    std::vector<std::string> longNames;
    std::vector<std::string> codes;
    const int count = configuration.GetTechDataCount();
    for (int i = 0; i < count; ++i)
    {
      const HvDatTechData entry = configuration.GetTechData(i);
      std::vector<std::string> pieces;
      HvStcTools_Split(entry.GetCode(), '.', pieces, 1);
      if (pieces.size() >= 2 && pieces[1] == HvApp_k_longNameKey)
      {
        longNames.push_back(entry.GetStringValue());
        codes.push_back(pieces[0]);
      }
    }

    OpenInput(file, inputFileName);
    file.SetLevelColumn(odvLevelColumn);
    file.ReadContent(longNames, codes);
    file.Close();
    TakeContent(file, fileData, profiles);
  });
}

void HvAppOceanTimeSeriesConverter::WriteNetcdfFile()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_writeOutputFailed, [&] {
    for (const auto& moved : k_movedKeys)
    {
      std::string value = k_missingValue;
      if (fileData.HasTechData(moved.fileKey) == 1)
      {
        const std::string fileValue = fileData.RemoveTechData(moved.fileKey).GetStringValue();
        // An empty value would give an empty attribute: it counts as missing.
        if (!fileValue.empty())
          value = fileValue;
      }
      configuration.AddTechData(HvDatTechData(moved.configurationKey, value, HvDat_k_undefinedInt));
    }

    // A failure closes this file on its way out of here, before the run removes it.
    HvDfaOceanSiteFile output;
    // The writer reaches the file through a descriptor of the run; its messages name the file where
    // the user finds it.
    outputFile.Create([&](const std::string& name) { output.Open(name, HvDfa_k_new, outputFile.GetTemporaryName()); });
    output.SetPublishedName(outputFileName);
    output.SetConfig(configuration);
    output.Init(profiles);
    for (std::size_t i = 0; i < profiles.size(); ++i)
    {
      HvStcSignal::CheckPending();
      output.SetProfile(*profiles[i], static_cast<int>(i));
    }
    HvStcSignal::CheckPending();
    output.GetGf3Codes(writtenCodes);
    output.GetConfig(configuration);
    // Closing checks that everything reached the file: a failed close fails the run.
    output.Close();
    outputFile.Sync();
    // A signal that came while closing still leaves the output path as it was.
    HvStcSignal::CheckPending();
  });
}

void HvAppOceanTimeSeriesConverter::CheckOutputFile()
{
  // Before the input is read: an output that cannot be written is told at once, not after the
  // whole conversion.
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_checkOutputFailed,
               [&] { outputFile.Check(outputFileName, FilesNotToReplace(), FoldersNotToReplace()); });
}

std::vector<HvAppOutputFile::Kept> HvAppOceanTimeSeriesConverter::FilesNotToReplace() const
{
  std::vector<HvAppOutputFile::Kept> files = {{inputFileName, HvAppErrorMsg::k_outputIsInput},
                                              {configurationFileName, HvAppErrorMsg::k_outputIsParameterFile}};
  if (!includeFileName.empty())
    files.push_back({includeFileName, HvAppErrorMsg::k_outputIsIncludeFile});
  // The installation's own files: the log that every run appends to, the global configuration
  // (with the file it includes) and the message catalogues, which every later run reads, and the
  // program that runs.
  if (const HvStcLogFile* log = HvStc_g_error.GetLogFile())
    files.push_back({log->GetFileName(), HvAppErrorMsg::k_outputIsLogFile});
  if (const char* global = std::getenv(HvStc_k_env))
    files.push_back({global, HvAppErrorMsg::k_outputIsGlobalConfiguration});
  HvStcFileConf globalConfiguration;
  // Its own messages are sent already. A read that failed (an end signal that came meanwhile among
  // the reasons) fails the run: the list would lack the file that the configuration includes.
  if (globalConfiguration.IsBad() == 1)
    throw HvStc_e_errorRaised;
  std::string included;
  if (globalConfiguration.FindBloc(HvStc_k_include, included) != 0)
    files.push_back({included, HvAppErrorMsg::k_outputIsGlobalConfiguration});
  for (const std::string& catalogue : HvStc_g_catManager.GetFiles())
    files.push_back({catalogue, HvAppErrorMsg::k_outputIsCatalogue});
  files.push_back({k_runningProgram, HvAppErrorMsg::k_outputIsProgram});
  return files;
}

std::vector<HvAppOutputFile::Kept> HvAppOceanTimeSeriesConverter::FoldersNotToReplace() const
{
  return {{HvStc_g_catManager.GetDirectory(), HvAppErrorMsg::k_outputIsCatalogue}};
}

void HvAppOceanTimeSeriesConverter::Finish()
{
  k_unit.Guard(k_system, __LINE__, HvAppErrorMsg::k_completeReportFailed, [&] {
    HvStcSignal::CheckPending();
    // The last lines go to the report file now, their copy on standard output once the new file
    // is in place: a run that fails before that shows only its failure.
    HvStc_g_report.Hold();
    HvStc_g_report.AddStatus(1);
    HvStc_g_report.AddValue(Info(HvAppInfoMsg::k_fileType), fileType);
    for (const auto& entry : k_reportedEntries)
      HvStc_g_report.AddValue(Info(entry.info), configuration.GetTechData(entry.key).GetStringValue());
    HvStc_g_report.AddValue(Info(HvAppInfoMsg::k_profileCount), static_cast<int>(profiles.size()));
    for (const std::string& code : writtenCodes)
      HvStc_g_report.AddValue(Info(HvAppInfoMsg::k_writtenCode), code);
    HvStc_g_report.End();
    // A file that lost any of them cannot tell of the success.
    HvStc_g_report.CheckWritten();
  });
}
