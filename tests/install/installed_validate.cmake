# Runs one of the desktop's validators on the installed tree under PREFIX: CHECK is
# desktop_entry (desktop-file-validate), metainfo (appstreamcli validate) or mime
# (update-mime-database builds a MIME database from our definition alone). Prints "SKIPPED:"
# and succeeds when the tool is not on this machine.
set(app_id org.korvelin.korvelin)
if(CHECK STREQUAL desktop_entry)
  set(tool desktop-file-validate)
  set(arguments ${PREFIX}/share/applications/${app_id}.desktop)
elseif(CHECK STREQUAL metainfo)
  set(tool appstreamcli)
  set(arguments validate --no-net ${PREFIX}/share/metainfo/${app_id}.metainfo.xml)
elseif(CHECK STREQUAL mime)
  set(tool update-mime-database)
  set(data_dir ${WORK_DIR}-mime)
  set(database ${data_dir}/mime)
  file(REMOVE_RECURSE ${data_dir})
  file(MAKE_DIRECTORY ${database}/packages)
  file(COPY ${PREFIX}/share/mime/packages/${app_id}.xml DESTINATION ${database}/packages)
  set(arguments ${database})
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()

find_program(tool_path ${tool})
if(NOT tool_path)
  message("SKIPPED: ${tool} is not installed")
  return()
endif()
# update-mime-database notes a database outside the data folders the environment names.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${data_dir} ${tool_path} ${arguments}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
# desktop-file-validate and update-mime-database succeed with warnings: any word from them
# is a fault too.
if(NOT result EQUAL 0 OR (NOT CHECK STREQUAL metainfo AND NOT output STREQUAL ""))
  message(FATAL_ERROR "${tool} ${arguments} (${result}):\n${output}")
endif()

if(CHECK STREQUAL mime)
  file(READ ${database}/globs2 globs)
  file(STRINGS ${database}/magic magic REGEX "x-korvelin-cpt") # a binary file
  if(NOT globs MATCHES "application/x-korvelin-cpt:\\*\\.cpt" OR NOT magic MATCHES "x-korvelin-cpt")
    message(FATAL_ERROR "the MIME database lacks *.cpt or the magic of application/x-korvelin-cpt")
  endif()
endif()
