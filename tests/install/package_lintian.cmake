# Builds the Debian package of this build into WORK_DIR/package, checks that it declares what
# its Python module needs, and runs lintian on it: the test fails on any error lintian
# reports, and shows its warnings. Skipped where lintian or the package tools (dpkg-dev) are
# missing.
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

# The Python module's needs, which no shared library names: the one CPython its compiled part
# was built for (read off its file name), NumPy, and pandas recommended.
find_program(dpkg_deb dpkg-deb REQUIRED)
execute_process(COMMAND ${dpkg_deb} -c ${packages} OUTPUT_VARIABLE contents)
if(contents MATCHES "dist-packages/korvelin/_korvelin\\.cpython-3([0-9]+)-")
  set(minor ${CMAKE_MATCH_1})
  math(EXPR next_minor "${minor} + 1")
  execute_process(COMMAND ${dpkg_deb} -f ${packages} Depends OUTPUT_VARIABLE depends)
  execute_process(COMMAND ${dpkg_deb} -f ${packages} Recommends OUTPUT_VARIABLE recommends)
  message("Depends: ${depends}Recommends: ${recommends}")
  foreach(need "python3 (>= 3.${minor})" "python3 (<< 3.${next_minor})" "python3-numpy")
    string(FIND "${depends}" "${need}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the package's Depends lacks ${need}")
    endif()
  endforeach()
  if(NOT recommends MATCHES "(^|, )python3-pandas(,|\n|$)")
    message(FATAL_ERROR "the package's Recommends lacks python3-pandas")
  endif()
endif()

execute_process(COMMAND ${lintian} --tag-display-limit 0 ${packages}
  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("lintian on ${packages}:\n${report}")
if(report MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian reports errors")
endif()
