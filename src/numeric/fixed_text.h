// FixedText<N>: a text field of N bytes holding a zero-terminated single-byte string of at
// most N - 1 characters, as the stored records keep their texts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvelin {

template <std::size_t N> class FixedText {
    static_assert(N >= 1);

public:
    static constexpr std::size_t Width = N;
    static constexpr std::size_t MaxLength = N - 1;

    constexpr FixedText() = default;
    FixedText(std::string_view text) { Set(text); } // NOLINT: texts convert implicitly

    // Keeps the first N - 1 characters of `text`, and stops at an embedded zero byte.
    void Set(std::string_view text) {
        const std::size_t zero = text.find('\0');
        if (zero != std::string_view::npos) {
            text = text.substr(0, zero);
        }
        const std::size_t length = std::min(text.size(), MaxLength);
        bytes_.fill(0);
        // Not memcpy: an empty view may have no storage at all, and memcpy from a null
        // pointer is undefined even for no bytes.
        std::copy_n(text.data(), length, bytes_.data());
    }

    std::string_view View() const {
        const auto* end = std::find(bytes_.begin(), bytes_.begin() + MaxLength, '\0');
        return {bytes_.data(), static_cast<std::size_t>(end - bytes_.begin())};
    }
    std::string Str() const { return std::string(View()); }
    bool Empty() const { return bytes_[0] == '\0'; }

    // Field codec: reading keeps the first N - 1 characters when the field holds no zero byte;
    // writing stores zeros after the terminator.
    static FixedText Read(const std::uint8_t* field) {
        FixedText t;
        t.Set(std::string_view(reinterpret_cast<const char*>(field), N));
        return t;
    }
    void Write(std::uint8_t* field) const { std::memcpy(field, bytes_.data(), N); }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }
    friend bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }

private:
    std::array<char, N> bytes_{};
};

} // namespace korvelin
