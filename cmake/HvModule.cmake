# One static library per module: every SRC/*.cpp of the module's folder, headers in INC.
function(hv_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/SRC/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/INC)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# One test program per module folder under tests/: every *.cpp there, linked with the given libraries.
function(hv_tests module)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${module} ${sources})
  target_link_libraries(test_${module} PRIVATE HvTestSupport ${ARGN} GTest::gtest GTest::gtest_main)
  add_dependencies(test_${module} HvCatalogues)
  gtest_discover_tests(test_${module} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
