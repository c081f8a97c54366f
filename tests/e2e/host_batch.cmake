# Runs the demo host twice in batch mode on a fresh database folder (created with demo data, then
# reopened) and checks that it handed its session over, the library consumed the session rows, and
# the host's session outlived the library.
file(REMOVE_RECURSE ${DB})
foreach(run created opened)
  execute_process(COMMAND ${HOST} --batch --db ${DB} --language 3 --company 2
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rfc-host (${run}) ended with ${rc}:\n${out}\n${err}")
  endif()
  foreach(expected
      "database ${run}"
      "session rows written: LANGUAGE=3; DEFAULT COMPANY=2;"
      "\nDBSync: done"
      "session rows left after DBSync: 0"
      "\nLibExit: done"
      "library unloaded"
      "host session still open as ")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "rfc-host (${run}): missing \"${expected}\" in:\n${out}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${DB})
