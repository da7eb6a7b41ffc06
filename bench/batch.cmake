# korvelin-batch on the largest recording: the whole process beside the reading and the export
# it cannot do without, measured in the same program.
if(TARGET korvelin-batch)
  add_executable(batch_bench ${CMAKE_CURRENT_LIST_DIR}/batch_bench.cpp)
  target_link_libraries(batch_bench PRIVATE korvelin_files korvelin_evaluation korvelin_run
    korvelin_test_kit benchmark::benchmark)
  target_compile_definitions(batch_bench PRIVATE KORVELIN_BATCH_TOOL="$<TARGET_FILE:korvelin-batch>"
    KORVELIN_ABF_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/abf")
  add_dependencies(batch_bench korvelin-batch)
endif()
