# Runs the floor and the model runner on the same conveyor lines for the same simulated time and
# checks that both made, absorbed and hold the same loads: the floor steps the lines the runner's
# model has, not some other work.
#   cmake -DFLOOR=path -DRUNNER=path -DMODEL=path -DLINES=n -DSECONDS=s -P CheckFloor.cmake
execute_process(COMMAND ${FLOOR} --lines ${LINES} --seconds ${SECONDS}
                RESULT_VARIABLE floor_result OUTPUT_VARIABLE floor_out ERROR_VARIABLE floor_err)
execute_process(COMMAND ${RUNNER} ${MODEL} --seconds ${SECONDS}
                RESULT_VARIABLE runner_result OUTPUT_VARIABLE runner_out ERROR_VARIABLE runner_err)
if(NOT floor_result STREQUAL "0" OR NOT runner_result STREQUAL "0")
    message(FATAL_ERROR "the floor ended with ${floor_result}, the runner with ${runner_result}:\n"
                        "${floor_out}${floor_err}${runner_out}${runner_err}")
endif()
foreach(count "loads created" "loads absorbed" "loads on the line")
    string(REGEX MATCH "${count} +[0-9]+" floor_count "${floor_out}")
    string(REGEX MATCH "${count} +[0-9]+" runner_count "${runner_out}")
    if(floor_count STREQUAL "" OR NOT floor_count STREQUAL runner_count)
        message(FATAL_ERROR "${count}: the floor says \"${floor_count}\", the runner "
                            "\"${runner_count}\":\n${floor_out}${runner_out}")
    endif()
endforeach()
