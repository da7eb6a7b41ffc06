# Runs one of the desktop's validators on the installed tree under PREFIX: CHECK is
# desktop_entry (desktop-file-validate), metainfo (appstreamcli validate) or mime
# (update-mime-database builds a MIME database from our definition alone; then, where gio is
# there, the desktop is asked what the example recording is and what opens it). Prints
# "SKIPPED:" and succeeds when the tool is not on this machine.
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

if(CHECK STREQUAL mime)
  find_program(gio gio)
  find_program(update_desktop_database update-desktop-database)
  if(NOT gio OR NOT update_desktop_database)
    message("gio or update-desktop-database is not installed: the file association was not asked")
    return()
  endif()
  # A desktop of our files alone: the entry and its cache of types, the database, and
  # korvelin on the PATH (gio offers no entry whose program it cannot find).
  file(COPY ${PREFIX}/share/applications DESTINATION ${data_dir})
  execute_process(COMMAND ${update_desktop_database} ${data_dir}/applications
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-desktop-database ${data_dir}/applications failed: ${result}")
  endif()
  set(example ${PREFIX}/share/doc/korvelin/examples/relaxation.cpt)
  file(COPY_FILE ${example} ${data_dir}/recording.dat) # known by its first bytes alone
  set(desktop ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${data_dir} XDG_DATA_HOME=${data_dir}/home
      XDG_CONFIG_HOME=${data_dir}/config XDG_CONFIG_DIRS=${data_dir}/config
      "PATH=${PREFIX}/bin:$ENV{PATH}" ${gio})
  execute_process(COMMAND ${desktop} info -a standard::content-type ${example}
                          ${data_dir}/recording.dat
    OUTPUT_VARIABLE types ERROR_VARIABLE types)
  string(REGEX MATCHALL "content-type: application/x-korvelin-cpt" found "${types}")
  list(LENGTH found found_count)
  if(NOT found_count EQUAL 2)
    message(FATAL_ERROR "gio does not take both for application/x-korvelin-cpt:\n${types}")
  endif()
  execute_process(COMMAND ${desktop} mime application/x-korvelin-cpt
    OUTPUT_VARIABLE opener ERROR_VARIABLE opener)
  if(NOT opener MATCHES "Default application for [^\n]*: ${app_id}.desktop")
    message(FATAL_ERROR "gio does not open application/x-korvelin-cpt with ${app_id}.desktop:\n${opener}")
  endif()
endif()
