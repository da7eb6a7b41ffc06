# Each room's target shows its own headers, and no others, as "ROOM/file.h".
#
# The build tree holds a folder per room (rooms/ROOM/) with one link in it, named after the
# room, to the room's source folder; that folder is the room's public include directory. A room
# sees another room's headers only through target_link_libraries, so an include of a room it
# does not link fails to build, and an upward include with it.
#
#   korvelin_room(TARGET)                       the folder of the calling CMakeLists.txt
#   korvelin_room(TARGET FOLDER DIR)            another folder (DIR's name is the room's)
#   korvelin_room(TARGET HEADERS a.h b.h ...)   only these headers of the calling folder, for a
#                                               target that offers part of a room
#   korvelin_room(TARGET AS room/sub)           the calling folder as room/sub, for a target of
#                                               its own inside a room (evaluation/kernels)
function(korvelin_room target)
  cmake_parse_arguments(ARG "" "FOLDER;AS" "HEADERS" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDER)
    set(folder ${ARG_FOLDER})
  endif()
  get_filename_component(room "${folder}" NAME)
  if(ARG_AS)
    set(room ${ARG_AS})
  endif()

  set(include_dir ${PROJECT_BINARY_DIR}/rooms/${target})
  file(REMOVE_RECURSE "${include_dir}")
  if(ARG_HEADERS)
    file(MAKE_DIRECTORY "${include_dir}/${room}")
    foreach(header ${ARG_HEADERS})
      file(CREATE_LINK "${folder}/${header}" "${include_dir}/${room}/${header}" SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent "${include_dir}/${room}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${folder}" "${include_dir}/${room}" SYMBOLIC)
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${include_dir}")
  else()
    target_include_directories(${target} PUBLIC "${include_dir}")
  endif()
endfunction()
