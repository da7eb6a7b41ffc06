// Random access to the bytes of a file or of a memory image.
#include "files/abf/abf_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace korvelin {

namespace {

// Serves byte ranges at absolute offsets from memory or from an opened file, with one bounds test
// in front of both kinds of read. The test compares the offset first, so that `size - offset`
// cannot wrap; an offset equal to the size passes only with a count of 0. A file needs a
// successful Open before its reads, because its size stays 0 until then.
bool InsideOf(std::uint64_t size, std::uint64_t offset, std::size_t count) {
    return offset <= size && count <= size - offset;
}

} // namespace

bool MemoryBytes::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!InsideOf(bytes_.size(), offset, out.size())) {
        return false;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

bool FileBytes::Open(const std::filesystem::path& path, std::string& reason) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        reason = std::make_error_code(std::errc::is_a_directory).message();
        return false;
    }
    // A FIFO or a device would hold the program in open() until someone writes to it.
    if (std::filesystem::exists(path, code) && !std::filesystem::is_regular_file(path, code)) {
        reason = "not a regular file";
        return false;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_) {
        reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    in_.seekg(0, std::ios::end);
    const auto end = in_.tellg();
    if (end < 0) {
        reason = "cannot be read";
        return false;
    }
    size_ = static_cast<std::uint64_t>(end);
    return true;
}

bool FileBytes::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!InsideOf(size_, offset, out.size())) {
        return false;
    }
    // A read that failed leaves its error flags set, and they would make the next seek and read
    // fail too.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(in_.gcount()) == out.size();
}

} // namespace korvelin
