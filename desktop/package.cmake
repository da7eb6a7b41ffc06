# The Debian package: `cpack -G DEB` in the build folder writes korvelin_<version>_<arch>.deb
# with everything `cmake --install` puts under /usr. Its dependencies are read off the
# programs' shared libraries by dpkg-shlibdeps (Qt's window system plugin comes with
# libqt6gui6, which the window's libraries already name).
set(CPACK_PACKAGE_NAME korvelin)
set(CPACK_PACKAGE_VENDOR Korvelin)
# The maintainer is set where the package is built (cmake -DKORVELIN_PACKAGE_MAINTAINER=...);
# desktop/CMakeLists.txt also writes it into the package's changelog and copyright file. The
# default is a placeholder in the reserved .invalid domain, which no mail reaches.
set(CPACK_PACKAGE_CONTACT "${KORVELIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Evaluation of membrane conductance recordings")
set(CPACK_PACKAGE_DESCRIPTION
  "Korvelin opens experiment data files of time and electrode potential samples,\n\
draws the potential against time and evaluates it with the mouse: picked\n\
samples, the conductance curve, averages, Fourier analysis, zoom, export and a\n\
printed report. korvelin-batch gives the same results from the command line;\n\
korvelin-make-cpt makes experiment data files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KORVELIN_PYTHON)
  # The Python module: shlibdeps sees no interpreter in it, so its needs are named here. Its
  # compiled part loads into the CPython it was built for alone. pandas is only recommended:
  # the tables, the spectrum and to_dataframe import it when called, the rest runs without.
  set(korvelin_cpython "${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}")
  math(EXPR korvelin_next_minor "${Python_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${korvelin_cpython}), python3 (<< ${Python_VERSION_MAJOR}.${korvelin_next_minor}), python3-numpy")
  set(korvelin_python_recommends ", python3-pandas")
endif()
# The file manager learns which program opens a .cpt from the caches these two build.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, desktop-file-utils, shared-mime-info${korvelin_python_recommends}")
set(CPACK_GENERATOR DEB)
include(CPack)
