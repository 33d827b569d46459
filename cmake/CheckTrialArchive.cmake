# Regenerates the trial archive into SCRATCH and compares it with examples/.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(
  COMMAND ${PYTHON} ${SOURCE}/scripts/make-trial-archive.py
          ${SOURCE}/scripts/trial-archive-notes.txt ${SCRATCH}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make-trial-archive.py failed: ${result}")
endif()
foreach(name DESCRIVE.MRF RIVISTE.MRF)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name}
                          ${SOURCE}/examples/${name} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "examples/${name} differs from what the note list generates; "
                        "run `make trial-archive` and commit the result")
  endif()
endforeach()
