# Runs the model runner on one model for ten simulated seconds and checks how it ends:
#   cmake -DRUNNER=path -DMODEL=path -DEXIT=code -DEXPECT=regex -P CheckRunner.cmake
# A crash gives no exit code (the text of the signal instead) and fails the check.
execute_process(COMMAND ${RUNNER} ${MODEL} --seconds 10
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result STREQUAL EXIT)
    message(FATAL_ERROR "the runner ended with ${result}, not ${EXIT}:\n${out}${err}")
endif()
if(NOT "${err}${out}" MATCHES "${EXPECT}")
    message(FATAL_ERROR "the runner did not print \"${EXPECT}\":\n${err}${out}")
endif()
