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
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 ${ARG_TEST_PROPERTIES})
endfunction()

# brk_add_pe_boundary_test(<target> <export>...)
# In the Windows build: the library is PE32 i386, exports exactly these names and imports only
# system DLLs.
function(brk_add_pe_boundary_test target)
  if(NOT WIN32)
    return()
  endif()
  find_program(BRK_OBJDUMP NAMES i686-w64-mingw32-objdump objdump REQUIRED)
  add_test(NAME ${target}.PeBoundary
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/check-pe ${BRK_OBJDUMP}
                   $<TARGET_FILE:${target}> ${ARGN})
endfunction()

# brk_add_wine_drive(<letter> <folder>)
# In the Windows build: a test fixture named wine_drive_<letter> that maps drive <letter> of the
# Wine prefix in use to <folder>.
function(brk_add_wine_drive letter folder)
  if(NOT WIN32)
    return()
  endif()
  add_test(NAME wine_drive_${letter}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/wine-drive ${letter} ${folder})
  set_tests_properties(wine_drive_${letter} PROPERTIES FIXTURES_SETUP wine_drive_${letter})
endfunction()
