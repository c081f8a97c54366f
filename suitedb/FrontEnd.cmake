# The Oracle-dialect front end of the stand-in: lexer, parser and translator (sql/), Oracle's
# built-in functions and NUMBER arithmetic, values and errors, and plain SQLite (Raw.cpp). One definition, used by the client
# library and by the fuzz build, so that a file added to the front end is fuzzed as well.
set(RFC_SUITEDB_FRONTEND_DIR ${CMAKE_CURRENT_LIST_DIR})

function(rfc_add_suitedb_frontend target)
  file(GLOB _sql_sources CONFIGURE_DEPENDS ${RFC_SUITEDB_FRONTEND_DIR}/sql/*.cpp)
  set(_sources ${_sql_sources})
  foreach(_file Error.cpp Raw.cpp Values.cpp Decimal.cpp OracleFunctions.cpp)
    list(APPEND _sources ${RFC_SUITEDB_FRONTEND_DIR}/${_file})
  endforeach()
  add_library(${target} OBJECT ${_sources})
  # Part of the client library, whose symbols are all visible.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET default
                                             VISIBILITY_INLINES_HIDDEN OFF)
  target_include_directories(${target} PUBLIC ${RFC_SUITEDB_FRONTEND_DIR}/..)
  # NUMBER arithmetic: Intel's decimal floating-point library (libintelrdfpmath-dev), the variant
  # with arguments by value and per-call rounding mode and status flags.
  find_library(RFC_BID_LIBRARY NAMES bidgcc000 REQUIRED)
  find_path(RFC_BID_INCLUDE bid_functions.h REQUIRED)
  target_include_directories(${target} PRIVATE ${RFC_BID_INCLUDE})
  target_link_libraries(${target} PUBLIC Qt6::Core SQLite::SQLite3 ${RFC_BID_LIBRARY})
endfunction()

# The files of the front end, for the client library to leave out of its own list.
set(RFC_SUITEDB_FRONTEND_FILES ${RFC_SUITEDB_FRONTEND_DIR}/Error.cpp ${RFC_SUITEDB_FRONTEND_DIR}/Raw.cpp
    ${RFC_SUITEDB_FRONTEND_DIR}/Values.cpp
    ${RFC_SUITEDB_FRONTEND_DIR}/Decimal.cpp ${RFC_SUITEDB_FRONTEND_DIR}/OracleFunctions.cpp)
