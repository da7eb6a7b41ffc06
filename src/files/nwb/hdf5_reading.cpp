// Careful reads of an HDF5 file opened from its image.
#include "files/nwb/hdf5_reading.h"

#include <algorithm>
#include <cstring>

namespace korvelin {
namespace {

// The longest text attribute or dataset read.
constexpr std::size_t MaxText = std::size_t{1} << 20;

// These two classes are the ones HDF5 converts to the native number types asked for here; texts,
// compounds and enumerations are turned away before a read is tried.
bool IsNumeric(hid_t type) {
    const H5T_class_t kind = H5Tget_class(type);
    return kind == H5T_INTEGER || kind == H5T_FLOAT;
}

// A text of one element from an attribute or dataset of the given type and space; `read`
// reads it with a memory type.
template <typename Read> std::optional<std::string> TextOf(hid_t type, hid_t space, Read read) {
    // A scalar and an array of one element both count as 1 point, so either form of a single text
    // is accepted.
    if (H5Tget_class(type) != H5T_STRING || H5Sget_simple_extent_npoints(space) != 1) {
        return std::nullopt;
    }
    Hdf5Handle memory(H5Tcopy(H5T_C_S1));
    if (!memory.Valid()) {
        return std::nullopt;
    }
    if (H5Tis_variable_str(type) > 0) {
        // For a text of variable length HDF5 allocates the memory itself and stores only its
        // address here.
        char* text = nullptr;
        if (H5Tset_size(memory.Id(), H5T_VARIABLE) < 0 ||
            H5Tset_cset(memory.Id(), H5Tget_cset(type)) < 0 || read(memory.Id(), &text) < 0) {
            return std::nullopt;
        }
        std::optional<std::string> result;
        if (text != nullptr) {
            // Looking one byte past the limit tells a text of exactly 1048576 bytes, which is
            // accepted, from a longer one, which gives no result, without scanning all of the
            // latter.
            const std::size_t length = strnlen(text, MaxText + 1);
            if (length <= MaxText) {
                result = std::string(text, length);
            }
            // HDF5 allocated the text, so HDF5 must free it, whether or not it was short enough to
            // be kept.
            H5free_memory(text);
        }
        return result;
    }
    // For a fixed length the type gives the size in bytes, which is checked against the limit
    // before that much memory is taken.
    const std::size_t size = H5Tget_size(type);
    if (size == 0 || size > MaxText || H5Tset_size(memory.Id(), size) < 0) {
        return std::nullopt;
    }
    std::string text(size, '\0');
    if (read(memory.Id(), text.data()) < 0) {
        return std::nullopt;
    }
    // A short text is padded to its fixed size, so it is cut at the first zero byte: "abc" in 5
    // bytes comes back with length 3. Without a zero byte, find() gives `npos` and the minimum
    // keeps the whole size.
    text.resize(std::min(text.find('\0'), text.size()));
    return text;
}

// `memoryType` must describe exactly a `T`, because H5Aread() writes that many bytes into `value`.
// A missing attribute, one that is not a number and one with several elements all give no result,
// so callers cannot tell them apart.
template <typename T>
std::optional<T> NumberAttribute(hid_t object, const std::string& name, hid_t memoryType) {
    if (H5Aexists(object, name.c_str()) <= 0) {
        return std::nullopt;
    }
    Hdf5Handle attribute(H5Aopen(object, name.c_str(), H5P_DEFAULT));
    Hdf5Handle type(attribute.Valid() ? H5Aget_type(attribute.Id()) : H5I_INVALID_HID);
    Hdf5Handle space(attribute.Valid() ? H5Aget_space(attribute.Id()) : H5I_INVALID_HID);
    T value{};
    if (!type.Valid() || !space.Valid() || !IsNumeric(type.Id()) ||
        H5Sget_simple_extent_npoints(space.Id()) != 1 ||
        H5Aread(attribute.Id(), memoryType, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

// The dataset at `path` when it is one whose values are in the file itself.
Hdf5Handle OpenStoredDataset(hid_t location, const std::string& path) {
    // The path is checked before the dataset is opened, since opening would follow any soft or
    // external link on the way.
    if (HardLinkedType(location, path) != H5O_TYPE_DATASET) {
        return {};
    }
    Hdf5Handle dataset(H5Dopen2(location, path.c_str(), H5P_DEFAULT));
    Hdf5Handle creation(dataset.Valid() ? H5Dget_create_plist(dataset.Id()) : H5I_INVALID_HID);
    // A virtual dataset maps to other datasets, and one with external storage keeps its raw values
    // in other files. Both are refused, so that a read stays within the image.
    if (!creation.Valid() || H5Pget_layout(creation.Id()) == H5D_VIRTUAL ||
        H5Pget_external_count(creation.Id()) != 0) {
        return {};
    }
    return dataset;
}

} // namespace

// HDF5 copies the image when it is set on the access list and does not write to the caller's
// bytes, which is why the cast does no harm. An empty image is refused. None of the functions here
// takes the library's lock; the caller holds Hdf5Lock() around them and for as long as the handles
// live.
Hdf5Handle OpenHdf5Image(std::span<const std::uint8_t> image) {
    Hdf5Handle access(H5Pcreate(H5P_FILE_ACCESS));
    if (image.empty() || !access.Valid() || H5Pset_fapl_core(access.Id(), 1 << 16, false) < 0 ||
        H5Pset_file_image(access.Id(), const_cast<std::uint8_t*>(image.data()), image.size()) < 0) {
        return {};
    }
    return Hdf5Handle(H5Fopen("in-memory.nwb", H5F_ACC_RDONLY, access.Id()));
}

// The path must not be empty, as its first character is read at once. H5O_TYPE_UNKNOWN stands for
// a missing step, a link of another kind and a failed call alike.
H5O_type_t HardLinkedType(hid_t location, const std::string& path) {
    // Each step of the path must itself be a hard link, so that no soft link leads elsewhere.
    std::size_t at = path.front() == '/' ? 1 : 0;
    // For "/a/b/c" the prefixes tested are "/a", "/a/b" and "/a/b/c"; the last is the one with no
    // further slash.
    while (true) {
        const std::size_t next = path.find('/', at);
        const std::string prefix = path.substr(0, next);
        H5L_info_t link{};
        // H5Lexists() needs every step before the last to exist, so the prefixes must be tested
        // from the shortest up.
        if (H5Lexists(location, prefix.c_str(), H5P_DEFAULT) <= 0 ||
            H5Lget_info(location, prefix.c_str(), &link, H5P_DEFAULT) < 0 ||
            link.type != H5L_TYPE_HARD) {
            return H5O_TYPE_UNKNOWN;
        }
        if (next == std::string::npos) {
            break;
        }
        at = next + 1;
    }
    // Only now is the path resolved to its object, after each link in it has proved to be a hard
    // one.
    H5O_info_t info{};
    if (H5Oget_info_by_name2(location, path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0) {
        return H5O_TYPE_UNKNOWN;
    }
    return info.type;
}

// Reads the link itself without following it, so the target may be missing. The result is the path
// as stored in the link.
std::optional<std::string> SoftLinkTarget(hid_t location, const std::string& path) {
    H5L_info_t link{};
    if (H5Lexists(location, path.c_str(), H5P_DEFAULT) <= 0 ||
        H5Lget_info(location, path.c_str(), &link, H5P_DEFAULT) < 0 || link.type != H5L_TYPE_SOFT ||
        link.u.val_size == 0 || link.u.val_size > MaxText) {
        return std::nullopt;
    }
    std::string target(link.u.val_size, '\0');
    if (H5Lget_val(location, path.c_str(), target.data(), target.size(), H5P_DEFAULT) < 0) {
        return std::nullopt;
    }
    // The stored size counts the closing zero byte: "/a/b" has a size of 5 and is cut to 4 here.
    target.resize(std::min(target.find('\0'), target.size()));
    return target;
}

bool LinkNames(hid_t group, std::size_t limit, std::vector<std::string>& names) {
    H5G_info_t info{};
    // The number of links is compared with the limit before any name is read, and `names` is still
    // untouched if it is too high.
    if (H5Gget_info(group, &info) < 0 || info.nlinks > limit) {
        return false;
    }
    // From here on a failure leaves the names found so far in the list, so use `names` only when
    // the result is true. They come in increasing order of name.
    names.clear();
    for (hsize_t i = 0; i < info.nlinks; ++i) {
        // Without a buffer the call gives only the length, not counting the zero byte that ends
        // the name. The buffer is therefore one byte longer, and that byte is cut off again
        // afterwards.
        const ssize_t length =
            H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
        if (length <= 0 || static_cast<std::size_t>(length) > MaxText) {
            return false;
        }
        std::string name(static_cast<std::size_t>(length) + 1, '\0');
        if (H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(),
                               H5P_DEFAULT) != length) {
            return false;
        }
        name.resize(static_cast<std::size_t>(length));
        names.push_back(std::move(name));
    }
    return true;
}

std::optional<std::string> TextAttribute(hid_t object, const std::string& name) {
    if (H5Aexists(object, name.c_str()) <= 0) {
        return std::nullopt;
    }
    Hdf5Handle attribute(H5Aopen(object, name.c_str(), H5P_DEFAULT));
    Hdf5Handle type(attribute.Valid() ? H5Aget_type(attribute.Id()) : H5I_INVALID_HID);
    Hdf5Handle space(attribute.Valid() ? H5Aget_space(attribute.Id()) : H5I_INVALID_HID);
    if (!type.Valid() || !space.Valid()) {
        return std::nullopt;
    }
    // TextOf() works out the memory type and calls back to read with it, so that attributes and
    // datasets share the same limits. The attribute's handle stays open until it returns.
    return TextOf(type.Id(), space.Id(),
                  [&](hid_t memory, void* into) { return H5Aread(attribute.Id(), memory, into); });
}

std::optional<double> DoubleAttribute(hid_t object, const std::string& name) {
    return NumberAttribute<double>(object, name, H5T_NATIVE_DOUBLE);
}

// HDF5 converts the stored number and clips what does not fit: a stored -1 reads as 0.
std::optional<std::uint64_t> UnsignedAttribute(hid_t object, const std::string& name) {
    return NumberAttribute<std::uint64_t>(object, name, H5T_NATIVE_UINT64);
}

std::optional<double> DoubleScalar(hid_t location, const std::string& path) {
    const Hdf5Handle dataset = OpenStoredDataset(location, path);
    Hdf5Handle type(dataset.Valid() ? H5Dget_type(dataset.Id()) : H5I_INVALID_HID);
    Hdf5Handle space(dataset.Valid() ? H5Dget_space(dataset.Id()) : H5I_INVALID_HID);
    double value = 0;
    if (!type.Valid() || !space.Valid() || !IsNumeric(type.Id()) ||
        H5Sget_simple_extent_npoints(space.Id()) != 1 ||
        H5Dread(dataset.Id(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> TextScalar(hid_t location, const std::string& path) {
    const Hdf5Handle dataset = OpenStoredDataset(location, path);
    Hdf5Handle type(dataset.Valid() ? H5Dget_type(dataset.Id()) : H5I_INVALID_HID);
    Hdf5Handle space(dataset.Valid() ? H5Dget_space(dataset.Id()) : H5I_INVALID_HID);
    if (!type.Valid() || !space.Valid()) {
        return std::nullopt;
    }
    return TextOf(type.Id(), space.Id(), [&](hid_t memory, void* into) {
        return H5Dread(dataset.Id(), memory, H5S_ALL, H5S_ALL, H5P_DEFAULT, into);
    });
}

// `values` is replaced only on success and `error` is set only on failure, so a failed call leaves
// the caller's numbers as they were.
bool Doubles(hid_t location, const std::string& path, std::size_t limit,
             std::vector<double>& values, std::string& error) {
    const Hdf5Handle dataset = OpenStoredDataset(location, path);
    Hdf5Handle type(dataset.Valid() ? H5Dget_type(dataset.Id()) : H5I_INVALID_HID);
    Hdf5Handle space(dataset.Valid() ? H5Dget_space(dataset.Id()) : H5I_INVALID_HID);
    if (!type.Valid() || !space.Valid()) {
        error = path + " is not a dataset stored in the file";
        return false;
    }
    if (!IsNumeric(type.Id()) || H5Sget_simple_extent_ndims(space.Id()) != 1) {
        error = path + " is not a one-dimensional array of numbers";
        return false;
    }
    const hssize_t count = H5Sget_simple_extent_npoints(space.Id());
    // Checked before the vector is made, so that a huge extent declared in the file cannot make
    // the program allocate for it.
    if (count < 0 || static_cast<std::size_t>(count) > limit) {
        error = path + " holds more than " + std::to_string(limit) + " values";
        return false;
    }
    std::vector<double> read(static_cast<std::size_t>(count));
    // An array of no values is a success with an empty result; the read is skipped, as the
    // vector's data pointer may be null.
    if (count > 0 &&
        H5Dread(dataset.Id(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, read.data()) < 0) {
        error = path + " cannot be read";
        return false;
    }
    values = std::move(read);
    return true;
}

// Unlike Doubles(), this takes any number of dimensions and returns the values in row order: a 3
// by 4 array gives 12 bytes, and its shape is not reported. `limit` counts elements. Wider
// integers are converted and clipped, so 300 reads as 255.
bool Bytes(hid_t location, const std::string& path, std::size_t limit,
           std::vector<std::uint8_t>& values) {
    const Hdf5Handle dataset = OpenStoredDataset(location, path);
    Hdf5Handle type(dataset.Valid() ? H5Dget_type(dataset.Id()) : H5I_INVALID_HID);
    Hdf5Handle space(dataset.Valid() ? H5Dget_space(dataset.Id()) : H5I_INVALID_HID);
    if (!type.Valid() || !space.Valid() || H5Tget_class(type.Id()) != H5T_INTEGER) {
        return false;
    }
    const hssize_t count = H5Sget_simple_extent_npoints(space.Id());
    if (count < 0 || static_cast<std::size_t>(count) > limit) {
        return false;
    }
    std::vector<std::uint8_t> read(static_cast<std::size_t>(count));
    if (count > 0 &&
        H5Dread(dataset.Id(), H5T_NATIVE_UINT8, H5S_ALL, H5S_ALL, H5P_DEFAULT, read.data()) < 0) {
        return false;
    }
    values = std::move(read);
    return true;
}

} // namespace korvelin
