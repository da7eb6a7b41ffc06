# korvelin-batch: the program's evaluation from the command line, on the same core as the
# window. Pictures (--plot, --report) need Qt, so they are drawn by a second program,
# korvelin-batch-pictures, to which korvelin-batch hands over a run that asks for one: a run
# without pictures loads no Qt and needs no display.
include(GNUInstallDirs)
set(batch_dir ${CMAKE_CURRENT_SOURCE_DIR}/batch)
set(batch_pictures_dir ${CMAKE_INSTALL_LIBEXECDIR}/korvelin)
file(RELATIVE_PATH batch_pictures_from_bindir
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${batch_pictures_dir})

add_library(korvelin_batch STATIC
  ${batch_dir}/batch_options.cpp
  ${batch_dir}/interruption.cpp
  ${batch_dir}/batch_recompute.cpp
  ${batch_dir}/progress_line.cpp
  ${batch_dir}/recording_runs.cpp
)
target_include_directories(korvelin_batch PUBLIC ${batch_dir})
target_link_libraries(korvelin_batch PUBLIC korvelin_run)

add_executable(korvelin-batch ${batch_dir}/main.cpp ${batch_dir}/picture_handover.cpp)
# A build without Qt has no picture program, and refuses --plot and --report itself.
target_compile_definitions(korvelin-batch PRIVATE
  KORVELIN_PICTURES_FROM_BINDIR="${batch_pictures_from_bindir}"
  KORVELIN_BATCH_PICTURES=$<TARGET_EXISTS:korvelin-batch-pictures>)
target_link_libraries(korvelin-batch PRIVATE korvelin_batch)
install(TARGETS korvelin-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET korvelin_plot AND TARGET korvelin_print AND TARGET korvelin_graphics)
  add_executable(korvelin-batch-pictures
    ${batch_dir}/pictures_main.cpp
    ${batch_dir}/qt_pictures.cpp
  )
  target_link_libraries(korvelin-batch-pictures PRIVATE
    korvelin_batch korvelin_plot korvelin_print korvelin_graphics Qt6::Gui)
  # korvelin-batch starts it, so it is built whenever korvelin-batch is.
  add_dependencies(korvelin-batch korvelin-batch-pictures)
  install(TARGETS korvelin-batch-pictures RUNTIME DESTINATION ${batch_pictures_dir})
endif()
