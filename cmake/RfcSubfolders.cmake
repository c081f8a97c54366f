# rfc_add_subfolders(): adds every folder below the current source folder that has a CMakeLists.txt
# and whose parent folder has none (a nested folder is added by its parent). Used by tests/ and bench/,
# where each folder is one test or benchmark tree. Folders named after EXCLUDE are left to the caller.
function(rfc_add_subfolders)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(lst IN LISTS lists)
    get_filename_component(dir ${lst} DIRECTORY)
    get_filename_component(parent ${dir} DIRECTORY)
    if(dir IN_LIST arg_EXCLUDE)
      continue()
    endif()
    if(parent STREQUAL "" OR NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
