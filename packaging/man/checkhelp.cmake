# A tool's --help says exactly what its help text says, and the man page made
# from that text reads without a warning from man.
# cmake -DTOOL=... -DTEXT=... -DPAGE=... -P checkhelp.cmake
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE shown RESULT_VARIABLE status)
file(READ ${TEXT} expected)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} --help ended with ${status}")
endif()
if(NOT shown STREQUAL expected)
    message(FATAL_ERROR "${TOOL} --help differs from ${TEXT}:\n${shown}")
endif()

find_program(MAN man REQUIRED)
execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${PAGE}
                OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man reads ${PAGE} with ${status}:\n${warnings}")
endif()
