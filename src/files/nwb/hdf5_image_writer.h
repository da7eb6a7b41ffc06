// An HDF5 file made in memory (the core driver, never backed by a file) and handed out as its
// bytes. Objects carry no time stamps, so that the same calls give the same bytes. Paths are
// absolute ("/general/devices"); every call returns false once anything has failed, and
// Error() says what failed first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/nwb/hdf5_handles.h"

namespace korvelin {

// One element of a compound "reference to a part of a series": samples [Start, Start + Count)
// of the group at Target; -1 and -1 stand for none.
struct SeriesPartReference {
    std::int32_t Start = 0;
    std::int32_t Count = 0;
    std::string Target;
};

class Hdf5ImageWriter {
public:
    // Takes the library's lock for the writer's whole life.
    Hdf5ImageWriter();
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    bool Group(std::string_view path);
    bool SoftLink(std::string_view path, std::string_view target);

    // Attributes of the object at `path`. Texts are UTF-8 of variable length.
    bool TextAttribute(std::string_view path, std::string_view name, std::string_view text);
    bool TextsAttribute(std::string_view path, std::string_view name,
                        const std::vector<std::string>& texts);
    bool DoubleAttribute(std::string_view path, std::string_view name, double value);
    bool UInt32Attribute(std::string_view path, std::string_view name, std::uint32_t value);
    bool Int64Attribute(std::string_view path, std::string_view name, std::int64_t value);
    bool ReferenceAttribute(std::string_view path, std::string_view name, std::string_view target);

    // Datasets, written whole; a scalar where no span is given.
    bool TextScalar(std::string_view path, std::string_view text);
    bool Texts(std::string_view path, const std::vector<std::string>& texts);
    bool DoubleScalar(std::string_view path, double value);
    bool Doubles(std::string_view path, std::span<const double> values);
    bool Int64s(std::string_view path, std::span<const std::int64_t> values);
    bool UInt64s(std::string_view path, std::span<const std::uint64_t> values);
    // A two-dimensional array of `rows` rows of bytes.
    bool ByteRows(std::string_view path, std::span<const std::uint8_t> bytes, std::size_t rows);
    bool References(std::string_view path, const std::vector<std::string>& targets);
    bool SeriesPartReferences(std::string_view path, const std::vector<SeriesPartReference>& parts);

    // The file's bytes once everything is written; closes the file.
    bool TakeImage(std::vector<std::uint8_t>& image);

private:
    bool Fail(std::string_view what, std::string_view path);
    // The object at `path`, kept open while it is among the objects used last, as are the
    // groups and datasets it makes: their attributes, the objects in them and references to
    // them are made through it without finding the path again.
    hid_t Object(std::string_view path);
    bool Keep(std::string_view path, Hdf5Handle object);
    // The group, kept open, that an object at `path` is made in, and its name there.
    struct Place {
        hid_t Group;
        std::string Name;
    };
    Place PlaceOf(std::string_view path);
    // A reference to the object at `target`, made through its kept handle.
    bool Refer(std::string_view target, hobj_ref_t& reference);
    bool Attribute(std::string_view path, std::string_view name, hid_t type, hid_t space,
                   const void* value);
    bool Dataset(std::string_view path, hid_t type, hid_t space, const void* values);
    // A transfer list for writing `count` values, whose conversion buffer fits them.
    hid_t ConversionTransfer(std::size_t count);

    std::unique_lock<std::mutex> lock_;
    Hdf5Handle file_;
    // Made once: the texts' type, the scalar space, and objects without time stamps.
    Hdf5Handle textType_;
    Hdf5Handle scalarSpace_;
    Hdf5Handle groupProperties_;
    Hdf5Handle objectProperties_;
    Hdf5Handle conversionTransfer_;
    Hdf5Handle seriesPartType_;
    // The objects used last, by path, the most recent at the back; closed before the file.
    std::vector<std::pair<std::string, Hdf5Handle>> recent_;
    std::string error_;
};

} // namespace korvelin
