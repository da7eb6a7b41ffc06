# The fixture kit that the tests, the benchmarks and the fuzz targets link: temporary folders,
# whole files, processes and recordings (tests/support/kit.h).
add_library(korvelin_test_kit STATIC ${CMAKE_CURRENT_LIST_DIR}/kit.cpp)
target_include_directories(korvelin_test_kit PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(korvelin_test_kit PUBLIC korvelin_files korvelin_output)
