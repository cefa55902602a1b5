# Run by CPack after its ZIP generator has written the zip: writes the zip again from the same
# staged tree so that its bytes depend on nothing but the files. CPack's archive writer takes the
# entries in the order the file system lists them (on ext4 a hash order seeded per file system)
# and stores the builder's user and group ids and its local time. Here the entries go in byte
# order of their paths, with no owner fields (zip -X), their times (fixed by
# normalize_staging.cmake) in UTC, and no separate folder entries.
find_program(ZIP zip REQUIRED)
cmake_path(GET CPACK_TEMPORARY_INSTALL_DIRECTORY PARENT_PATH staging_parent)
cmake_path(GET CPACK_TEMPORARY_INSTALL_DIRECTORY FILENAME top)
file(GLOB_RECURSE files RELATIVE "${staging_parent}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(SORT files)
list(JOIN files "\n" list_text)
set(list_file "${staging_parent}/zip-entries.txt")
file(WRITE "${list_file}" "${list_text}\n")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C ${ZIP} -X -D -9 -q "${package}" -@
                  WORKING_DIRECTORY "${staging_parent}" INPUT_FILE "${list_file}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
