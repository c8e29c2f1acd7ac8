# Runs a benchmark on a copy of INPUT with ARGS (separated by commas), where @IN@ stands for the copy and @SAME@ for
# another path of the same file: the run must fail with a message matching EXPECT and leave the
# copy byte for byte as it was.
#   cmake -DPROGRAM=... -DINPUT=... -DWORK=... -DARGS=a,b -DEXPECT=regex -P check_output.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/sub)
get_filename_component(name ${INPUT} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${INPUT} ${copy})
string(REPLACE "," ";" args "${ARGS}")
string(REPLACE "@IN@" "${copy}" args "${args}")
string(REPLACE "@SAME@" "${WORK}/sub/../${name}" args "${args}")
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "exited 0: ${out}${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "the message does not match '${EXPECT}': ${err}")
endif()
file(SHA256 ${INPUT} before)
file(SHA256 ${copy} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the input changed")
endif()
