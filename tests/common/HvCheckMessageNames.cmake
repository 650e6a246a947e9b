# Every message number that a source sends is a name made from the catalogues (HvAppErrorMsg::
# k_outputNotRegular), never a bare number: a name compiles only while its message has a text,
# and git grep finds every sender of a name. A call that takes a message number
# (Fail, Send, Warn, WarnInfo, Guard, Catch, Operation, GetInfo, GetError and the forwarders below) and is
# given a literal in that place is reported.
#
# Run as: cmake -DHV_SOURCE_DIR=<source tree> -P HvCheckMessageNames.cmake
include(${CMAKE_CURRENT_LIST_DIR}/HvSourceFiles.cmake)

# Calls and the place (from 0) of their message number.
set(calls Fail:2 Send:2 Warn:2 WarnInfo:2 Guard:2 Catch:2 Operation:1 GetInfo:1 GetError:1 Info:0 HvStcTools_SortFailed:0
  StableSort:4 RequiredValue:3 FailSystem:1 FailLine:1 ReadNumber:1 AddDeviation:0 DeviationText:1 CheckDate:1
  CheckLetter:1 CheckAngle:2 CheckRunOfFlags:2 CheckFlags:1)

# One argument: anything but a comma or parenthesis at its own level, and calls without calls in
# them (the regular expressions take ten groups at most).
set(arg "([^(),]|\\([^()]*\\))*")


set(problems 0)
set(checked 0)
foreach(source ${sources})
  file(READ ${HV_SOURCE_DIR}/${source} text)
  # Comments, strings and characters say nothing here; one line, so that calls over lines match.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)*'" "' '" text "${text}")
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  string(REGEX REPLACE "[\n\t ]+" " " text "${text}")
  foreach(call ${calls})
    string(REPLACE ":" ";" call "${call}")
    list(GET call 0 name)
    list(GET call 1 place)
    set(head "[^A-Za-z0-9_]${name} ?\\(")
    foreach(i RANGE 1 ${place})
      string(APPEND head " ?${arg},")
    endforeach()
    string(REGEX MATCHALL "${head} ?${arg}" found "${text}")
    foreach(match ${found})
      math(EXPR checked "${checked} + 1")
      string(REGEX REPLACE "^${head}" "" number "${match}")
      if(number MATCHES "(^|[^A-Za-z0-9_.])[0-9]+([^A-Za-z0-9_.]|$)")
        message(SEND_ERROR "${source}: ${name} is given the bare message number \"${number}\"; send the name of its catalogue text")
        math(EXPR problems "${problems} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

# A scan that finds no call has looked in the wrong place.
if(checked LESS 100)
  message(FATAL_ERROR "only ${checked} calls that send a message found under ${HV_SOURCE_DIR}")
endif()
message(STATUS "${checked} calls that send a message checked, ${problems} problems")
