# Every location text names the file its line is in: a location is a unit's name and version and
# the line of the sending statement, so the code that sends under a unit's name must live in that
# unit's own source file. Each source file that sends (with __LINE__) declares its HvStcUnit in
# itself, under its own name; a header declares none, since its lines would be sent from the
# files that include it.
#
# Run as: cmake -DHV_SOURCE_DIR=<source tree> -P HvCheckLocations.cmake
include(${CMAKE_CURRENT_LIST_DIR}/HvSourceFiles.cmake)


set(problems 0)
set(checked 0)
foreach(source ${sources})
  file(READ ${HV_SOURCE_DIR}/${source} text)
  get_filename_component(name ${source} NAME_WE)
  get_filename_component(extension ${source} EXT)
  string(REGEX MATCHALL "HvStcUnit[ \t]+[A-Za-z_0-9]+[ \t]*\\([ \t]*\"[A-Za-z_0-9]*\"" units "${text}")
  foreach(unit ${units})
    string(REGEX REPLACE ".*\"([A-Za-z_0-9]*)\"$" "\\1" unitName "${unit}")
    math(EXPR checked "${checked} + 1")
    if(NOT unitName STREQUAL name)
      message(SEND_ERROR "${source}: sends under the unit name ${unitName}, so its locations point into another file")
      math(EXPR problems "${problems} + 1")
    endif()
    if(extension STREQUAL ".h")
      message(SEND_ERROR "${source}: a header declares the unit ${unitName}")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
  if(text MATCHES "__LINE__" AND NOT units)
    message(SEND_ERROR "${source}: sends with __LINE__ under a unit it does not declare")
    math(EXPR problems "${problems} + 1")
  endif()
endforeach()

# A scan that finds no unit at all has looked in the wrong place.
if(checked EQUAL 0)
  message(FATAL_ERROR "no unit declaration found under ${HV_SOURCE_DIR}")
endif()
message(STATUS "${checked} unit declarations checked, ${problems} problems")
