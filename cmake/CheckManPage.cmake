# Formats the man page with every groff warning on; any warning fails.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z -t ${PAGE}
                RESULT_VARIABLE result ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: ${result}\n${warnings}")
endif()
