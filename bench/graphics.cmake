# Drawing the curves of the largest recording on the raster canvas, on screen and at 300 dpi.
if(TARGET korvelin_graphics)
  add_executable(raster_canvas_bench ${CMAKE_CURRENT_LIST_DIR}/raster_canvas_bench.cpp)
  target_link_libraries(raster_canvas_bench PRIVATE korvelin_graphics benchmark::benchmark)
endif()
