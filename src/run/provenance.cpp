// SHA-256 through OpenSSL's digest interface, and of files read in blocks.
#include "run/provenance.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <openssl/evp.h>

namespace korvelin {
namespace {

// Computes SHA-256 digests of bytes in memory, of pieces a caller hands over and of whole files,
// as hexadecimal text. All of them go through Digest, which owns the OpenSSL context and gives its
// feed a function to call with each block; a feed that returns false abandons the digest. An empty
// string means failure and cannot be confused with a result, since even no bytes at all have a
// digest of 64 digits. FileSha256 turns that empty string into a reason.
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string HexOf(std::span<const unsigned char> digest) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const unsigned char byte : digest) {
        // The high half comes first: the byte 0x3A gives "3a".
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

// The digest of what `feed` gives it, block by block; empty when the digest cannot be made
// or `feed` fails.
template <typename Feed> std::string Digest(Feed feed) {
    const DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return {};
    }
    const auto update = [&context](const void* data, std::size_t size) {
        return EVP_DigestUpdate(context.get(), data, size) == 1;
    };
    if (!feed(update)) {
        return {};
    }
    // The buffer has room for the largest digest OpenSSL makes; `length` says how much was filled,
    // 32 bytes for SHA-256.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        return {};
    }
    return HexOf(std::span(digest.data(), length));
}

} // namespace

std::string Sha256Hex(std::span<const unsigned char> bytes) {
    return Digest([bytes](auto update) { return update(bytes.data(), bytes.size()); });
}

std::string Sha256Hex(std::string_view bytes) {
    return Sha256Hex(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// The function handed to `feed` refers to locals of this call, so `feed` must not keep it for
// later.
std::string Sha256Hex(const std::function<bool(const Sha256Pieces&)>& feed) {
    return Digest([&feed](auto update) {
        return feed([&update](std::span<const std::uint8_t> piece) {
            return update(piece.data(), piece.size());
        });
    });
}

std::string Sha256Hex(const SettingsImage& record) {
    return Sha256Hex(std::span<const unsigned char>(record.data(), record.size()));
}

bool FileSha256(const std::filesystem::path& path, std::string& hex, std::string& error) {
    std::error_code ec;
    // On Linux fopen can open a directory for reading and only the read fails, so directories are
    // turned away first.
    if (std::filesystem::is_directory(path, ec)) {
        error = std::generic_category().message(EISDIR);
        return false;
    }
    // A FIFO would hold the run in fopen, and a device such as /dev/zero never ends.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        error = "not a regular file";
        return false;
    }
    // A missing path passes both tests above, so that it fails here and errno gives the reason.
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::generic_category().message(errno);
        return false;
    }
    int readError = 0;
    std::string digest = Digest([&](auto update) {
        std::array<char, 1 << 16> block;
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
            if (got > 0 && !update(block.data(), got)) {
                return false;
            }
            // A short block means the end or an error, which ferror tells apart. A file of 131072
            // bytes takes two full blocks and then a read of 0 bytes that ends the loop.
            if (got < block.size()) {
                // EIO stands in when errno is 0, so that a failed read never looks like success.
                readError = std::ferror(file.get()) ? (errno != 0 ? errno : EIO) : 0;
                return readError == 0;
            }
        }
    });
    if (digest.empty()) {
        error = readError != 0 ? std::generic_category().message(readError)
                               : std::string("the digest cannot be computed");
        return false;
    }
    // `hex` is assigned only on success; NwbReading::Read ignores the result and relies on its
    // hash staying empty after a failure.
    hex = std::move(digest);
    return true;
}

} // namespace korvelin
