#ifndef HvFuzzSupport_h
#define HvFuzzSupport_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HvDatProfile;

// What every fuzz target shares: the process services set up once, a scratch folder of the
// process, the input written to a file, and the release of what a reader hands over.
namespace HvFuzz
{
// Once per process: the date classes in UTC, the compiled catalogues, the messages appended
// to /dev/null (so a failure costs what it costs in a run, without filling the error stream),
// standard output (the run report's copy) sent to /dev/null.
void Initialize();
// Before each input: no error reported yet, no report open.
void ResetServices();
// Begins the run report, so that readers can add their warnings.
void BeginReport();
void EndReport();

// The scratch folder of this process, removed at exit.
const std::string& ScratchDir();
// Writes bytes to the file name in the scratch folder and returns its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string WriteInput(const std::string& name, const std::string& text);

// Profiles and their records, as a reader's GetProfiles hands them over: destroyed.
void DeleteProfiles(std::vector<HvDatProfile*>& profiles);
// Every profile's date and time differs from the others' (a reader gathers the lines of one
// date and time into one profile); aborts otherwise.
void CheckDistinctDateTimes(const std::vector<HvDatProfile*>& profiles);

// XML 1.0 characters.
bool IsXmlChar(std::uint32_t code);
// Decodes one UTF-8 character at text[i] by the C library (mbrtowc in the C.UTF-8 locale), a
// decoder of its own beside the one of the code under test; returns its length, 0 when the bytes
// there are not one character. With IsXmlChar it takes shortest forms only, no surrogates.
std::size_t DecodeUtf8(const std::string& text, std::size_t i, std::uint32_t& code);
// The text between a report element's tags is well-formed character data: UTF-8 of XML
// characters, no markup character but in the references &amp; &lt; &gt; &#x..; ; aborts
// otherwise, naming the source of the text.
void CheckXmlCharacterData(const std::string& text, const std::string& source);

// Prints a line on the error stream when HV_FUZZ_TRACE is set (to see what a seed gives).
void Trace(const std::string& text);
// Ends the process with a report on the error stream: an invariant of a target is broken.
[[noreturn]] void Broken(const std::string& what);
} // namespace HvFuzz

#endif
