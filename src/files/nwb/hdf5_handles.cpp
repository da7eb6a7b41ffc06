// Owned HDF5 identifiers and the library's lock.
#include "files/nwb/hdf5_handles.h"

#include <new>

namespace korvelin {

namespace {

std::mutex& Hdf5Mutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::unique_lock<std::mutex> Hdf5Lock() {
    std::unique_lock<std::mutex> lock(Hdf5Mutex());
    static const bool quiet = [] {
        // Errors are reported by the caller in its own words; HDF5's own printing on
        // standard error would only repeat them as a stack of internal function names.
        return H5open() >= 0 && H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr) >= 0;
    }();
    (void)quiet;
    return lock;
}

void FreeHdf5LockInChild(std::unique_lock<std::mutex>& inherited) {
    inherited.release();
    std::mutex* mutex = &Hdf5Mutex();
    mutex->~mutex();
    new (mutex) std::mutex;
}

void Hdf5Handle::Close() {
    if (id_ < 0) {
        return;
    }
    switch (H5Iget_type(id_)) {
    case H5I_FILE:
        H5Fclose(id_);
        break;
    case H5I_GROUP:
        H5Gclose(id_);
        break;
    case H5I_DATASET:
        H5Dclose(id_);
        break;
    case H5I_ATTR:
        H5Aclose(id_);
        break;
    case H5I_DATATYPE:
        H5Tclose(id_);
        break;
    case H5I_DATASPACE:
        H5Sclose(id_);
        break;
    case H5I_GENPROP_LST:
        H5Pclose(id_);
        break;
    default:
        break;
    }
    id_ = H5I_INVALID_HID;
}

} // namespace korvelin
