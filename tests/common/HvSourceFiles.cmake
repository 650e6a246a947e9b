# The project's own C++ sources, for the checks that read them: `sources`, paths relative to
# HV_SOURCE_DIR, sorted. Included by a script run as cmake -DHV_SOURCE_DIR=<source tree> -P.
if(NOT HV_SOURCE_DIR)
  message(FATAL_ERROR "HV_SOURCE_DIR is not set")
endif()

set(patterns)
foreach(module APP DAT DFA STC CCO PLT tools)
  list(APPEND patterns ${HV_SOURCE_DIR}/${module}/*.cpp ${HV_SOURCE_DIR}/${module}/*.h)
endforeach()
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${HV_SOURCE_DIR} ${patterns})
list(SORT sources)
