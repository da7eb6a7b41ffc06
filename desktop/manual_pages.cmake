# The manual pages of the three programs, made at build time by help2man from each program's
# own --help and --version, so that the page and the help text never part. Without help2man
# (scripts/setup.sh installs it) the programs are installed without pages.
find_program(KORVELIN_HELP2MAN help2man)
find_program(KORVELIN_GZIP gzip)
if(NOT KORVELIN_HELP2MAN OR NOT KORVELIN_GZIP)
  message(WARNING "help2man or gzip not found: the manual pages are not made")
  return()
endif()

set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
set(man_pages)
foreach(entry
    "korvelin|evaluate membrane conductance measurements in a window"
    "korvelin-batch|evaluate membrane conductance measurements from the command line"
    "korvelin-make-cpt|make experiment data files from tables of time and potential")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 summary)
  set(page ${man_dir}/${program}.1.gz)
  # gzip -n leaves out the name and time, so that the same text gives the same file.
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${KORVELIN_HELP2MAN} --no-info --section=1 --manual=Korvelin
            --source=Korvelin --name=${summary} --output=${man_dir}/${program}.1
            $<TARGET_FILE:${program}>
    COMMAND ${KORVELIN_GZIP} -9nf ${man_dir}/${program}.1
    DEPENDS ${program} VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(korvelin_manual_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
