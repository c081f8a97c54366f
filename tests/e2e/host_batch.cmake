# Runs the demo host in batch mode as a user would on a machine without a display:
#  1. on a fresh folder (the host creates it with demo data): hands its session over, the library
#     consumes the session rows, the "Analítico" report of March and April 2026 is written to PDF,
#     and the host's session outlives the library;
#  2. on a database made with `suitedb demo --until 31/12/2026`: the same report, every block's
#     fifteen dates up to 14/05/2026;
#  in both, every block's "Saldo Final" line equals Q_SaldoFinal on that database to the cent;
#  3. a period without movements: exit status not 0, the message on stderr, no file written.
file(REMOVE_RECURSE ${DB} ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(check_pdf pdf pages_out)
  execute_process(COMMAND pdfinfo ${pdf} OUTPUT_VARIABLE info RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pdfinfo cannot read ${pdf}")
  endif()
  string(REGEX MATCH "Pages: +([0-9]+)" _ "${info}")
  set(pages ${CMAKE_MATCH_1})
  execute_process(COMMAND pdftotext -layout ${pdf} - OUTPUT_VARIABLE text)
  foreach(expected "Fluxo de Caixa Realizado Analítico" "Página 1 de ${pages}" "Saldo Final")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${pdf}: missing \"${expected}\"")
    endif()
  endforeach()
  set(${pages_out} ${pages} PARENT_SCOPE)
  set(pdf_text "${text}" PARENT_SCOPE)
endfunction()

# Every block's "Saldo Final" line against Q_SaldoFinal, cell by cell.
function(check_saldo_final pdf company)
  execute_process(COMMAND ${CHECK} ${DB} ${pdf} 01/03/2026 30/04/2026 30/04/2026 ${company}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${pdf}: \"Saldo Final\" differs from Q_SaldoFinal:\n${out}${err}")
  endif()
endfunction()

set(period --from 01/03/2026 --to 30/04/2026 --base 30/04/2026 --layout analitico)
foreach(run created opened)
  execute_process(COMMAND ${HOST} --batch --db ${DB} --language 3 --company 2 ${period} --pdf ${OUT}/${run}.pdf
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rfc-host (${run}) ended with ${rc}:\n${out}\n${err}")
  endif()
  check_pdf(${OUT}/${run}.pdf pages)
  check_saldo_final(${OUT}/${run}.pdf 2)
  foreach(expected
      "database ${run}"
      "session set up: role ZELTO_USER, national-language settings, company 2"
      "session rows written: LANGUAGE=3; DEFAULT COMPANY=2;"
      "\nDBSync: done"
      "session rows left after DBSync: 0"
      "report written: ${OUT}/${run}.pdf (${pages} pages)"
      "\nLibExit: done"
      "library unloaded"
      "host session still open as ")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "rfc-host (${run}): missing \"${expected}\" in:\n${out}")
    endif()
  endforeach()
endforeach()

# A database made by the tool, ending on 31/12/2026.
file(REMOVE_RECURSE ${DB})
execute_process(COMMAND ${SUITEDB} demo --db ${DB} --until 31/12/2026 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "suitedb demo failed")
endif()
execute_process(COMMAND ${HOST} --batch --db ${DB} ${period} --pdf ${OUT}/until.pdf
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rfc-host (until) ended with ${rc}:\n${out}\n${err}")
endif()
check_pdf(${OUT}/until.pdf pages)
check_saldo_final(${OUT}/until.pdf 1)
# Five blocks from 01/03/2026: the last runs from 30/04/2026 to 14/05/2026.
foreach(day "01/03/2026" "15/03/2026" "16/03/2026" "30/04/2026" "14/05/2026")
  string(FIND "${pdf_text}" "${day}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "until.pdf: the block dates miss ${day}")
  endif()
endforeach()
string(REGEX MATCHALL "Saldo Final" finals "${pdf_text}")
list(LENGTH finals count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "until.pdf: ${count} \"Saldo Final\" lines for five blocks")
endif()

# No movements in the period: the message, a failure status and no file.
execute_process(COMMAND ${HOST} --batch --db ${DB} --from 01/01/2030 --to 05/01/2030 --pdf ${OUT}/none.pdf
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "rfc-host without data ended with 0:\n${out}\n${err}")
endif()
string(FIND "${err}" "Não existem dados para serem impressos com os parâmetros informados.!" at)
if(at EQUAL -1)
  message(FATAL_ERROR "rfc-host without data: the message is not on stderr:\n${err}")
endif()
if(EXISTS ${OUT}/none.pdf)
  message(FATAL_ERROR "rfc-host without data wrote ${OUT}/none.pdf")
endif()
file(REMOVE_RECURSE ${DB} ${OUT})
