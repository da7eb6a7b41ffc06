// Owned HDF5 identifiers and the one lock under which this program calls HDF5, whose Debian
// build is not thread-safe: every reader and writer of NWB files takes Hdf5Lock() first.
#pragma once

#include <hdf5.h>

#include <mutex>
#include <utility>

namespace korvelin {

// Serialises all use of the HDF5 library and keeps its error printing off.
std::unique_lock<std::mutex> Hdf5Lock();
// In a child made by fork() while the parent held the lock: the child's own lock, free again.
// The parent's holding thread does not exist in the child, so nothing else could free it.
void FreeHdf5LockInChild(std::unique_lock<std::mutex>& inherited);

// An HDF5 identifier closed with the function that fits its kind.
class Hdf5Handle {
public:
    Hdf5Handle() = default;
    explicit Hdf5Handle(hid_t id) : id_(id) {}
    Hdf5Handle(const Hdf5Handle&) = delete;
    Hdf5Handle& operator=(const Hdf5Handle&) = delete;
    Hdf5Handle(Hdf5Handle&& other) noexcept : id_(std::exchange(other.id_, H5I_INVALID_HID)) {}
    Hdf5Handle& operator=(Hdf5Handle&& other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    ~Hdf5Handle() { Close(); }

    hid_t Id() const { return id_; }
    bool Valid() const { return id_ >= 0; }
    void Close();

private:
    hid_t id_ = H5I_INVALID_HID;
};

} // namespace korvelin
