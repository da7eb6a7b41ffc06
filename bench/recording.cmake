# One recording of an archive run, whole and stage by stage, in one process on one core.
if(TARGET korvelin_run)
  add_executable(recording_bench ${CMAKE_CURRENT_LIST_DIR}/recording_bench.cpp)
  target_link_libraries(recording_bench PRIVATE korvelin_run korvelin_files korvelin_evaluation
                                                korvelin_test_kit benchmark::benchmark)
endif()
