// Careful reads of an HDF5 file opened from its image: texts, numbers and one-dimensional
// arrays, each checked for its type and size before anything is allocated. The caller holds
// Hdf5Lock().
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/nwb/hdf5_handles.h"

namespace korvelin {

// The file in `image`, opened read-only in memory; invalid when it is not an HDF5 file.
Hdf5Handle OpenHdf5Image(std::span<const std::uint8_t> image);

// The kind of the object a hard link at `path` of `location` names: H5O_TYPE_GROUP ...;
// H5O_TYPE_UNKNOWN for a soft or external link and for nothing there.
H5O_type_t HardLinkedType(hid_t location, const std::string& path);
// The path a soft link at `path` holds.
std::optional<std::string> SoftLinkTarget(hid_t location, const std::string& path);
// The names of the links of a group, in name order (at most `limit` of them).
bool LinkNames(hid_t group, std::size_t limit, std::vector<std::string>& names);

std::optional<std::string> TextAttribute(hid_t object, const std::string& name);
std::optional<double> DoubleAttribute(hid_t object, const std::string& name);
std::optional<std::uint64_t> UnsignedAttribute(hid_t object, const std::string& name);

// A numeric dataset of one value (any rank of one element).
std::optional<double> DoubleScalar(hid_t location, const std::string& path);
std::optional<std::string> TextScalar(hid_t location, const std::string& path);
// A one-dimensional numeric dataset of at most `limit` values, as doubles; `error` says why
// not. Datasets stored outside the file (external or virtual) are refused.
bool Doubles(hid_t location, const std::string& path, std::size_t limit,
             std::vector<double>& values, std::string& error);
// An integer dataset of any rank and at most `limit` values, as bytes.
bool Bytes(hid_t location, const std::string& path, std::size_t limit,
           std::vector<std::uint8_t>& values);

} // namespace korvelin
