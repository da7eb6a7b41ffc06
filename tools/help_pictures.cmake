# korvelin-help-pictures: makes the manual's pictures from the window itself (see
# tools/help_pictures/make_pictures.sh). Not installed.
if(TARGET korvelin_app)
  add_executable(korvelin-help-pictures ${CMAKE_CURRENT_LIST_DIR}/help_pictures/help_pictures.cpp)
  target_link_libraries(korvelin-help-pictures PRIVATE korvelin_app)
endif()
