# The Ctrl+click evaluation on the largest recording; with the plot and the platform in the
# build it also measures the run with its segments drawn.
add_executable(evaluation_bench ${CMAKE_CURRENT_LIST_DIR}/evaluation_bench.cpp)
target_link_libraries(evaluation_bench PRIVATE korvelin_evaluation benchmark::benchmark)
if(TARGET korvelin_plot AND TARGET korvelin_graphics)
  target_link_libraries(evaluation_bench PRIVATE korvelin_plot korvelin_graphics)
  target_compile_definitions(evaluation_bench PRIVATE KORVELIN_BENCH_DRAWING)
endif()
