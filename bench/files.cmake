# Reading, painting and exporting the largest recording (16379 samples). Painting needs the
# plot and the platform; without them only reading and the export are measured.
add_executable(files_bench ${CMAKE_CURRENT_LIST_DIR}/files_bench.cpp)
target_link_libraries(files_bench PRIVATE korvelin_files korvelin_test_kit benchmark::benchmark)
if(TARGET korvelin_plot AND TARGET korvelin_graphics)
  target_link_libraries(files_bench PRIVATE korvelin_plot korvelin_graphics)
  target_compile_definitions(files_bench PRIVATE KORVELIN_BENCH_DRAWING)
endif()
