# Runs the resource compiler on a script it must refuse: it has to fail, name the faulty line,
# and leave no output behind. Called with RC, SCRIPT, OUTPUT and LINE.
file(REMOVE ${OUTPUT} ${OUTPUT}.tmp)
execute_process(COMMAND ${RC} ${SCRIPT} ${OUTPUT}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
message(STATUS "velmora_rc said: ${errors}")
if(status EQUAL 0)
  message(FATAL_ERROR "velmora_rc accepted ${SCRIPT}")
endif()
if(NOT errors MATCHES ":${LINE}: error: ")
  message(FATAL_ERROR "expected an error on line ${LINE}")
endif()
if(EXISTS ${OUTPUT} OR EXISTS ${OUTPUT}.tmp)
  message(FATAL_ERROR "velmora_rc left output behind after failing")
endif()
