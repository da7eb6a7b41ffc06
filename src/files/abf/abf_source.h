// Random access to the bytes of a file or of a memory image, so that a reader can fetch the
// parts it needs (a header section, one sweep) without holding the whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace korvelin {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset` on; false when the range is not all inside the source or the
    // read fails.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

class FileBytes final : public ByteSource {
public:
    // On failure `reason` says why in the system's words.
    bool Open(const std::filesystem::path& path, std::string& reason);
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

} // namespace korvelin
