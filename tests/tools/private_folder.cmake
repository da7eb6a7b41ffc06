# Runs the tests that become another user from a copy of the build below a folder that only
# root may enter, as a build in root's home lies: they must pass there, not fail or skip.
# Skipped unless run by root.
#   cmake -DBATCH_TEST=... -DBATCH_TOOL=... -DOUTPUT_TEST=... -DSEALED=... -P private_folder.cmake
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message("Skipped: only root can become another user")
  return()
endif()

file(REMOVE_RECURSE "${SEALED}")
file(MAKE_DIRECTORY "${SEALED}/build")
file(CHMOD "${SEALED}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(COPY "${BATCH_TEST}" "${BATCH_TOOL}" "${OUTPUT_TEST}" DESTINATION "${SEALED}/build")
get_filename_component(tool "${BATCH_TOOL}" NAME)

function(run_sealed binary filter)
  get_filename_component(name "${binary}" NAME)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "KORVELIN_BATCH_TOOL=${SEALED}/build/${tool}"
            "${SEALED}/build/${name}" "--gtest_filter=${filter}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR out MATCHES "SKIPPED" OR NOT out MATCHES "PASSED")
    message(FATAL_ERROR "${name} --gtest_filter=${filter} below a private folder:\n${out}")
  endif()
endfunction()

run_sealed("${BATCH_TEST}" "BatchInputs.AnUnreadableSubfolderGetsItsRowAndTheRestRuns")
run_sealed("${OUTPUT_TEST}" "OutputFile.AReadOnlyFileIsRefusedNotReplaced")
file(REMOVE_RECURSE "${SEALED}")
