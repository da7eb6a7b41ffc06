# korvelin-batch on the largest recording: the whole process beside the reading and the export
# it cannot do without, measured in the same program.
if(TARGET korvelin-batch)
  # The NWB peer and the reference libraries it writes with, where they are kept beside.
  set(nwb_oracle_dir "${KORVELIN_NWB_ORACLE}")
  if(NOT nwb_oracle_dir)
    set(nwb_oracle_dir "${PROJECT_SOURCE_DIR}/../shared/oracles/nwb")
  endif()
  add_executable(batch_bench ${CMAKE_CURRENT_LIST_DIR}/batch_bench.cpp)
  target_link_libraries(batch_bench PRIVATE korvelin_files korvelin_evaluation korvelin_run
    korvelin_test_kit benchmark::benchmark)
  target_compile_definitions(batch_bench PRIVATE KORVELIN_BATCH_TOOL="$<TARGET_FILE:korvelin-batch>"
    KORVELIN_MAKE_CPT_TOOL="$<TARGET_FILE:korvelin-make-cpt>"
    KORVELIN_ABF_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/abf"
    KORVELIN_NWB_PEER="${PROJECT_SOURCE_DIR}/../shared/peers/pynwb_archive.py"
    KORVELIN_NWB_ORACLE="${nwb_oracle_dir}")
  add_dependencies(batch_bench korvelin-batch korvelin-make-cpt)
endif()
