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
