# Makes the Debian package of this build into OUT, afresh, so that the package tests install
# what the build holds now:  cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=... -P this
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack failed (${result}), packages: ${debs}\n${output}")
endif()
