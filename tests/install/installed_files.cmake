# What `cmake --install` put under PREFIX: the programs, and that they run from there; the
# desktop entry, icons, file type and AppStream file naming one another; the manual.
set(app_id org.korvelin.korvelin)
set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

function(read_installed path out)
  if(EXISTS ${PREFIX}/${path})
    file(READ ${PREFIX}/${path} text)
  else()
    set(text "")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The programs, and the picture helper korvelin-batch starts from its own folder.
foreach(program bin/korvelin bin/korvelin-batch bin/korvelin-make-cpt
                libexec/korvelin/korvelin-batch-pictures)
  if(NOT EXISTS ${PREFIX}/${program} OR IS_DIRECTORY ${PREFIX}/${program})
    fail("missing program ${program}")
  endif()
endforeach()

# The installed tools make a recording and draw it, without the build folder.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/columns.txt "0 -0.020\n0.01 -0.022\n0.02 -0.023\n0.03 -0.0235\n")
execute_process(COMMAND ${PREFIX}/bin/korvelin-make-cpt -o ${WORK_DIR}/made.cpt
                        ${WORK_DIR}/columns.txt
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/made.cpt)
  fail("installed korvelin-make-cpt failed (${result}): ${error}")
endif()
execute_process(COMMAND ${PREFIX}/bin/korvelin-batch --plot ${WORK_DIR}/made.png ${WORK_DIR}/made.cpt
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/made.png)
  fail("installed korvelin-batch --plot failed (${result}): ${error}")
endif()

# The desktop entry opens the program on one file of our type, with our icon.
read_installed(share/applications/${app_id}.desktop entry)
foreach(line "Exec=korvelin %f" "Icon=${app_id}" "MimeType=application/x-korvelin-cpt;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    fail("the desktop entry lacks the line ${line}")
  endif()
endforeach()

# The file type it names is the one defined, for *.cpt.
read_installed(share/mime/packages/${app_id}.xml mime)
if(NOT mime MATCHES "<mime-type type=\"application/x-korvelin-cpt\">"
   OR NOT mime MATCHES "<glob pattern=\"\\*\\.cpt\"/>")
  fail("share/mime/packages/${app_id}.xml does not define application/x-korvelin-cpt for *.cpt")
endif()

# The AppStream file launches that entry.
read_installed(share/metainfo/${app_id}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<id>${app_id}</id>"
   OR NOT metainfo MATCHES "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>")
  fail("the metainfo file does not name ${app_id} and its desktop entry")
endif()

# The icon: scalable, and a PNG of its own size in every hicolor size.
set(icons share/icons/hicolor)
if(NOT EXISTS ${PREFIX}/${icons}/scalable/apps/${app_id}.svg)
  fail("missing ${icons}/scalable/apps/${app_id}.svg")
endif()
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${PREFIX}/${icons}/${size}x${size}/apps/${app_id}.png)
  if(NOT EXISTS ${png})
    fail("missing ${icons}/${size}x${size}/apps/${app_id}.png")
    continue()
  endif()
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    fail("${icons}/${size}x${size}/apps/${app_id}.png is not a ${size} x ${size} PNG")
  endif()
endforeach()

# The manual's pages and pictures, every one, and the example recording.
file(GLOB manual RELATIVE ${SOURCE_DIR}/src/resources/help
  ${SOURCE_DIR}/src/resources/help/*.html ${SOURCE_DIR}/src/resources/help/*.png)
list(APPEND manual index.html)
foreach(page ${manual})
  if(NOT EXISTS ${PREFIX}/share/doc/korvelin/manual/${page})
    fail("missing share/doc/korvelin/manual/${page}")
  endif()
endforeach()
foreach(file relaxation.cpt README.md)
  if(NOT EXISTS ${PREFIX}/share/doc/korvelin/examples/${file})
    fail("missing share/doc/korvelin/examples/${file}")
  endif()
endforeach()

# What a Debian package carries: the copyright file, the changelog, and a manual page for each
# program, made from its --help.
foreach(file copyright changelog.gz)
  if(NOT EXISTS ${PREFIX}/share/doc/korvelin/${file})
    fail("missing share/doc/korvelin/${file}")
  endif()
endforeach()
if(MAN_PAGES)
  foreach(program korvelin korvelin-batch korvelin-make-cpt)
    set(page ${PREFIX}/share/man/man1/${program}.1.gz)
    if(NOT EXISTS ${page})
      fail("missing share/man/man1/${program}.1.gz")
    endif()
  endforeach()
endif()

# The text of a gzipped file that was installed, or an empty text.
function(read_gzipped path out)
  find_program(gzip gzip)
  set(text "")
  if(gzip AND EXISTS ${PREFIX}/${path})
    execute_process(COMMAND ${gzip} -dc ${PREFIX}/${path} OUTPUT_VARIABLE text)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

macro(expect_found text part message)
  string(FIND "${text}" "${part}" at)
  if(at LESS 0)
    fail("${message}")
  endif()
endmacro()

# The entry of the current version, the first, names what the package brings.
read_gzipped(share/doc/korvelin/changelog.gz changelog)
string(FIND "${changelog}" "\n -- " entry_end)
string(SUBSTRING "${changelog}" 0 ${entry_end} entry)
foreach(part "ABF" "Python module")
  expect_found("${entry}" "${part}" "the changelog's current entry does not name the ${part}")
endforeach()

# Both usage lines of korvelin-batch stand under SYNOPSIS, before DESCRIPTION.
if(MAN_PAGES)
  read_gzipped(share/man/man1/korvelin-batch.1.gz page)
  string(REGEX MATCH "\n\\.SH SYNOPSIS\n(.*)\n\\.SH DESCRIPTION" synopsis "${page}")
  expect_found("${CMAKE_MATCH_1}" "PATH"
    "the SYNOPSIS of korvelin-batch(1) lacks its second usage line: ${CMAKE_MATCH_1}")
endif()

if(failures)
  message(FATAL_ERROR "The installed tree under ${PREFIX} is wrong:${failures}")
endif()
