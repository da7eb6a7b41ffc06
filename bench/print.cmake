# The report page of the largest recording: recording it, and spooling it onto a PDF step by
# step as a print job does.
if(TARGET korvelin_print)
  add_executable(print_bench ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp)
  target_link_libraries(print_bench PRIVATE korvelin_print benchmark::benchmark)
endif()
