# What goes before a build path (an absolute Linux path) for a test program to open it: in the
# cross build, Wine's drive Z:, which holds the Linux root; natively nothing.
if(WIN32)
  set(BRK_TEST_PATH_PREFIX "Z:")
else()
  set(BRK_TEST_PATH_PREFIX "")
endif()

# brk_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [TEST_PROPERTIES <prop> <value>...])
# One GoogleTest program, run natively or, in the cross build, under Wine; CTest lists its cases
# when the tests run, so discovery too goes through the emulator.
function(brk_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;TEST_PROPERTIES" ${ARGN})
  brk_check_test_properties(${name} ${ARG_TEST_PROPERTIES})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 ${ARG_TEST_PROPERTIES})
endfunction()

# brk_check_test_properties(<test> <prop> <value>...)
# The properties reach each discovered case as a flat list of name and value, so a value that is
# itself a list (several fixtures or locks) would lose all but its first item, and the rest would
# be taken as property names. Such a list stops the configure step instead of a test running
# before what it needs; several fixtures a test needs are set up under one name.
set(BRK_KNOWN_TEST_PROPERTIES TIMEOUT RESOURCE_LOCK FIXTURES_REQUIRED ENVIRONMENT LABELS
    RUN_SERIAL PROCESSORS WORKING_DIRECTORY WILL_FAIL SKIP_RETURN_CODE)
function(brk_check_test_properties test)
  set(properties ${ARGN})
  list(LENGTH properties count)
  set(at 0)
  while(at LESS count)
    list(GET properties ${at} property)
    if(NOT property IN_LIST BRK_KNOWN_TEST_PROPERTIES)
      message(FATAL_ERROR "${test}: '${property}' is not a test property: a property's value must "
                          "be one item (give several fixtures or locks one name)")
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
endfunction()

# brk_add_pe_boundary_test(<target> <export>... [IMPORTS <dll>...])
# In the Windows build: the library is PE32 i386, exports exactly these names and imports only
# system DLLs, or with IMPORTS only the DLLs named.
function(brk_add_pe_boundary_test target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "IMPORTS" ${ARGN})
  set(imports "")
  if(ARG_IMPORTS)
    set(imports --imports ${ARG_IMPORTS})
  endif()
  find_program(BRK_OBJDUMP NAMES i686-w64-mingw32-objdump objdump REQUIRED)
  add_test(NAME ${target}.PeBoundary
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/check-pe ${BRK_OBJDUMP}
                   $<TARGET_FILE:${target}> --exports ${ARG_UNPARSED_ARGUMENTS} ${imports})
endfunction()

# brk_add_wine_drive(<letter> <folder>)
# In the Windows build: a test that maps drive <letter> of the Wine prefix in use to <folder>, as a
# setup of the one fixture wine_drives. Every test that needs a drive of its own, or that runs a
# program which takes a free letter for itself (brackmoor_check contract), requires wine_drives:
# then every letter of the suite is mapped before such a test starts, and none is taken by a
# program of another test while it runs.
function(brk_add_wine_drive letter folder)
  if(NOT WIN32)
    return()
  endif()
  add_test(NAME wine_drive_${letter}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/wine-drive ${letter} ${folder})
  set_tests_properties(wine_drive_${letter} PROPERTIES FIXTURES_SETUP wine_drives)
endfunction()

# brk_test_needs(<test> <target>...)
# The test program runs the targets' files, so they are built before it links. Only the link
# waits for them (with Ninja): the test's own sources compile beside them, off the build's
# critical path.
function(brk_test_needs test)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    foreach(target IN LISTS ARGN)
      set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${target}>)
    endforeach()
  else()
    add_dependencies(${test} ${ARGN})
  endif()
endfunction()

# The property check, on a flat pair list and on a list-valued fixture (not when the tests below
# include this file as a script).
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
add_test(NAME cmake.TestPropertiesArePairs
         COMMAND ${CMAKE_COMMAND} -DCASE=pairs -P ${PROJECT_SOURCE_DIR}/cmake/tests/test_properties_check.cmake)
set_tests_properties(cmake.TestPropertiesArePairs PROPERTIES PASS_REGULAR_EXPRESSION "pairs accepted")
add_test(NAME cmake.AListValuedPropertyIsRefused
         COMMAND ${CMAKE_COMMAND} -DCASE=list -P ${PROJECT_SOURCE_DIR}/cmake/tests/test_properties_check.cmake)
set_tests_properties(cmake.AListValuedPropertyIsRefused PROPERTIES
  PASS_REGULAR_EXPRESSION "'wine_drive_n' is not a test property")
