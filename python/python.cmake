# The Python module is built whenever pybind11 is found, for Debian's own interpreter even
# when another python3 comes first on PATH. The sanitizer build leaves it out: a sanitized
# module loaded into an unsanitized interpreter needs the runtime preloaded.
set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the korvelin module is for")
set(PYTHON_EXECUTABLE ${Python_EXECUTABLE})
set(PYBIND11_FINDPYTHON ON)
if(NOT KORVELIN_SANITIZE)
  find_package(Python COMPONENTS Interpreter Development.Module QUIET)
  find_package(pybind11 CONFIG QUIET)
endif()
if(pybind11_FOUND AND Python_FOUND)
  set(korvelin_python_default ON)
else()
  set(korvelin_python_default OFF)
endif()
option(KORVELIN_PYTHON "Build the Python module korvelin (needs pybind11)"
       ${korvelin_python_default})
if(KORVELIN_PYTHON)
  if(NOT pybind11_FOUND)
    message(FATAL_ERROR "KORVELIN_PYTHON needs pybind11 (Debian: pybind11-dev python3-dev)")
  endif()
  add_subdirectory(python)
endif()
