# Instrumentation for the sanitizer run and the fuzz targets. Everything built in the tree gets
# it, so the tools that tests start as child processes are checked too; Qt itself is not.
if(KORVELIN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KORVELIN_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
endif()

if(KORVELIN_SANITIZE OR KORVELIN_FUZZ)
  # Stop at the first report: a sanitizer finding fails the test that met it.
  set(korvelin_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${korvelin_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${korvelin_sanitizers})
endif()

if(KORVELIN_FUZZ)
  # Coverage feedback for libFuzzer in every library; libFuzzer's own main() is linked into
  # the fuzz targets alone, so the same build serves the sanitized tests.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
