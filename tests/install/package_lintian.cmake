# Builds the Debian package of this build into WORK_DIR/package and runs lintian on it: the
# test fails on any error lintian reports, and shows its warnings. Skipped where lintian or
# the package tools (dpkg-dev) are missing.
find_program(lintian lintian)
find_program(shlibdeps dpkg-shlibdeps)
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
find_program(cpack_program cpack HINTS ${cmake_bin})
if(NOT lintian OR NOT shlibdeps OR NOT cpack_program)
  message("SKIPPED: lintian, dpkg-shlibdeps or cpack is not installed")
  return()
endif()

set(package_dir ${WORK_DIR}/package)
file(REMOVE_RECURSE ${package_dir})
execute_process(COMMAND ${cpack_program} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${package_dir}
  RESULT_VARIABLE result OUTPUT_VARIABLE cpack_output ERROR_VARIABLE cpack_output)
file(GLOB packages ${package_dir}/*.deb)
if(NOT result EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack made no package (${result}):\n${cpack_output}")
endif()

execute_process(COMMAND ${lintian} --tag-display-limit 0 ${packages}
  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("lintian on ${packages}:\n${report}")
if(report MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian reports errors")
endif()
