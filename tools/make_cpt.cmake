# korvelin-make-cpt: makes experiment data files from columns of time and potential.
add_library(korvelin_make_cpt_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/column_units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/make_cpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/number_cell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/nwb_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/output_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/recording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/sweep_inputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_cpt/table_reader.cpp
)
target_include_directories(korvelin_make_cpt_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/make_cpt)
target_link_libraries(korvelin_make_cpt_core PUBLIC korvelin_document korvelin_files korvelin_nwb)

add_executable(korvelin-make-cpt ${CMAKE_CURRENT_LIST_DIR}/make_cpt/main.cpp)
target_link_libraries(korvelin-make-cpt PRIVATE korvelin_make_cpt_core)
include(GNUInstallDirs)
install(TARGETS korvelin-make-cpt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
