// The compiled part of the Python module korvelin: its errors and its parts. The public
// names, their keyword arguments and their help live in korvelin/__init__.py.
#include "python/module_parts.h"

PYBIND11_MODULE(_korvelin, m) {
    namespace py = pybind11;
    using namespace korvelin::python;
    m.doc() = "The compiled core of the korvelin module; use korvelin itself.";
    static py::exception<Refused> refused(m, "RefusedError", PyExc_ValueError);
    static py::exception<FileProblem> fileError(m, "FileError", PyExc_OSError);
    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const Refused& e) {
            refused(e.what());
        } catch (const FileProblem& e) {
            fileError(e.what());
        }
    });
    BindRecording(m);
    BindEvaluation(m);
}
