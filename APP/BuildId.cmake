# Writes the unit that holds the build identifier:
#   Last build : <weekday>, <day> <month> <year>, <hh:mm:ss> MET on <machine>
# with the date in French long form. The text is ISO 8859-1: its accented letters are written
# as octal escapes, so the generated source itself stays plain ASCII.
# Run as: cmake -DOUTPUT=<file.cpp> -P BuildId.cmake
set(weekdays dimanche lundi mardi mercredi jeudi vendredi samedi)
set(months janvier "f\\351vrier" mars avril mai juin juillet "ao\\373t" septembre octobre novembre
    "d\\351cembre")

# One reading of the clock for every field.
string(TIMESTAMP now "%w %d %m %Y %H:%M:%S")
string(REPLACE " " ";" fields "${now}")
list(GET fields 0 weekday)
list(GET fields 1 day)
list(GET fields 2 month)
list(GET fields 3 year)
list(GET fields 4 time)
string(REGEX REPLACE "^0" "" day "${day}")
string(REGEX REPLACE "^0" "" month "${month}")
math(EXPR monthIndex "${month} - 1")
list(GET weekdays ${weekday} weekdayName)
list(GET months ${monthIndex} monthName)

cmake_host_system_information(RESULT machine QUERY HOSTNAME)
# The name goes into a C string literal.
string(REGEX REPLACE "([\\\"])" "\\\\\\1" machine "${machine}")

set(text "Last build : ${weekdayName}, ${day} ${monthName} ${year}, ${time} MET on ${machine}")
file(WRITE "${OUTPUT}.new"
  "// Generated at build time by APP/BuildId.cmake.\n"
  "#include \"HvAppBuildId.h\"\n\n"
  "const char* HvApp_k_buildId = \"${text}\";\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
