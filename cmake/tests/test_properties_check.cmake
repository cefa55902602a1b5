# cmake -P: the check of brk_add_test's properties takes name and value pairs and stops at a
# property whose value was a list (its later items read as property names).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../BrkTesting.cmake)
if(CASE STREQUAL "pairs")
  brk_check_test_properties(t RESOURCE_LOCK drives FIXTURES_REQUIRED chart_host_drives TIMEOUT 60)
  message(STATUS "pairs accepted")
elseif(CASE STREQUAL "list")
  brk_check_test_properties(t RESOURCE_LOCK drives FIXTURES_REQUIRED wine_drive_m wine_drive_n
                            wine_drive_o)
endif()
