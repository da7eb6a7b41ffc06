# A Ctrl+click on the largest recording in the real window (offscreen), drawn.
if(TARGET korvelin_app)
  add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_bench_main.cpp)
  target_link_libraries(window_bench PRIVATE korvelin_app benchmark::benchmark)
endif()

# A recording of ten million samples in the window: repaint and Ctrl+click.
if(TARGET korvelin_app)
  add_executable(long_recording_bench ${CMAKE_CURRENT_LIST_DIR}/long_recording_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_bench_main.cpp)
  target_link_libraries(long_recording_bench PRIVATE korvelin_app korvelin_files
    benchmark::benchmark)
  target_compile_definitions(long_recording_bench PRIVATE
    KORVELIN_ABF_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/abf")
endif()
