# The demo host writing the report's grid as a workbook in batch mode (--xlsx), as a user runs it:
#  1. --xlsx with --pdf: the workbook (one sheet per block, named by its dates) and the PDF, whose
#     text is the text of the PDF written alone (the workbook changes nothing in it);
#  2. --xlsx --whole-period alone: one sheet for the period, and no PDF;
#  3. refused combinations and a period without movements: a failure status and no file.
file(REMOVE_RECURSE ${DB} ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${SUITEDB} demo --db ${DB} --until 31/12/2026 RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "suitedb demo failed")
endif()

function(run_host name)
  execute_process(COMMAND ${HOST} --batch --db ${DB} ${ARGN} WORKING_DIRECTORY ${OUT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

function(expect_in text expected where)
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${where}: missing \"${expected}\" in:\n${text}")
  endif()
endfunction()

# The PDF's text without the time it was printed (the only date with a time of day).
function(pdf_text pdf result)
  execute_process(COMMAND pdftotext ${pdf} - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pdftotext cannot read ${pdf}")
  endif()
  string(REGEX REPLACE "[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "(emissão)"
         text "${text}")
  string(FIND "${text}" "(emissão)" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${pdf}: no time of printing found")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

function(sheet_names xlsx result)
  execute_process(COMMAND /usr/bin/python3 -c
    "import json,subprocess,sys; d=json.loads(subprocess.check_output(['/usr/bin/python3', sys.argv[1], sys.argv[2]])); print('|'.join(s['name'] for s in d['sheets']))"
    ${READ_XLSX} ${xlsx} OUTPUT_VARIABLE names RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${xlsx} cannot be read back")
  endif()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

set(period --from 01/03/2026 --to 30/04/2026 --base 30/04/2026 --layout analitico)

# 1. Workbook and PDF.
run_host(alone ${period} --pdf ${OUT}/alone.pdf)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rfc-host (PDF alone) ended with ${rc}:\n${out}\n${err}")
endif()
run_host(both ${period} --xlsx blocos.xlsx --pdf ${OUT}/both.pdf)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rfc-host (--xlsx --pdf) ended with ${rc}:\n${out}\n${err}")
endif()
expect_in("${out}" "workbook written: ${OUT}/blocos.xlsx (5 sheets)" "--xlsx --pdf")
expect_in("${out}" "report written: ${OUT}/both.pdf (" "--xlsx --pdf")
pdf_text(${OUT}/alone.pdf alone_text)
pdf_text(${OUT}/both.pdf both_text)
if(NOT alone_text STREQUAL both_text)
  message(FATAL_ERROR "the PDF written beside the workbook differs from the PDF written alone")
endif()
sheet_names(${OUT}/blocos.xlsx names)
set(expected "01-03-2026 a 15-03-2026|16-03-2026 a 30-03-2026|31-03-2026 a 14-04-2026|15-04-2026 a 29-04-2026|30-04-2026 a 14-05-2026")
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "blocos.xlsx: sheets \"${names}\" instead of \"${expected}\"")
endif()

# 2. One sheet for the period, and no PDF.
run_host(period ${period} --xlsx ${OUT}/periodo.xlsx --whole-period)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rfc-host (--whole-period) ended with ${rc}:\n${out}\n${err}")
endif()
expect_in("${out}" "workbook written: ${OUT}/periodo.xlsx (1 sheets)" "--whole-period")
if(EXISTS ${OUT}/fluxo-caixa.pdf)
  message(FATAL_ERROR "--xlsx without --pdf wrote a PDF")
endif()
sheet_names(${OUT}/periodo.xlsx names)
if(NOT names STREQUAL "01-03-2026 a 30-04-2026")
  message(FATAL_ERROR "periodo.xlsx: sheets \"${names}\"")
endif()

# 3. What is refused.
run_host(refused ${period} --whole-period)
if(rc EQUAL 0)
  message(FATAL_ERROR "--whole-period without --xlsx was accepted")
endif()
expect_in("${err}" "--whole-period needs --xlsx" "--whole-period alone")
run_host(none --from 01/01/2030 --to 05/01/2030 --xlsx ${OUT}/none.xlsx)
if(rc EQUAL 0)
  message(FATAL_ERROR "a period without movements gave a workbook:\n${out}")
endif()
expect_in("${out}" "workbook not written" "no movements")
expect_in("${err}" "Não existem dados para serem impressos" "no movements")
file(GLOB left ${OUT}/none* ${OUT}/.none*)
if(left)
  message(FATAL_ERROR "a period without movements left ${left}")
endif()
