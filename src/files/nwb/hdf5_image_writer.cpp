// An HDF5 file made in memory and handed out as its bytes.
#include "files/nwb/hdf5_image_writer.h"

#include <array>

namespace korvelin {
namespace {

// How much the in-memory file grows at a time.
constexpr std::size_t ImageIncrement = 1 << 20;

Hdf5Handle TextType() {
    Hdf5Handle type(H5Tcopy(H5T_C_S1));
    if (type.Valid() &&
        (H5Tset_size(type.Id(), H5T_VARIABLE) < 0 || H5Tset_cset(type.Id(), H5T_CSET_UTF8) < 0)) {
        type.Close();
    }
    return type;
}

Hdf5Handle ArraySpace(std::size_t count) {
    const hsize_t dims[1] = {count};
    return Hdf5Handle(H5Screate_simple(1, dims, nullptr));
}

Hdf5Handle ScalarSpace() {
    return Hdf5Handle(H5Screate(H5S_SCALAR));
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const auto& text : texts) {
        pointers.push_back(text.c_str());
    }
    return pointers;
}

struct StoredPart {
    std::int32_t Start;
    std::int32_t Count;
    hobj_ref_t Target;
};

} // namespace

Hdf5ImageWriter::Hdf5ImageWriter() : lock_(Hdf5Lock()) {
    Hdf5Handle access(H5Pcreate(H5P_FILE_ACCESS));
    objectProperties_ = Hdf5Handle(H5Pcreate(H5P_DATASET_CREATE));
    Hdf5Handle creation(H5Pcreate(H5P_FILE_CREATE));
    if (!access.Valid() || !objectProperties_.Valid() || !creation.Valid() ||
        H5Pset_fapl_core(access.Id(), ImageIncrement, false) < 0 ||
        H5Pset_obj_track_times(objectProperties_.Id(), false) < 0 ||
        H5Pset_obj_track_times(creation.Id(), false) < 0) {
        Fail("cannot prepare", "an HDF5 file in memory");
        return;
    }
    // The name is only the in-memory file's label: without a backing store nothing is opened.
    file_ = Hdf5Handle(H5Fcreate("in-memory.nwb", H5F_ACC_TRUNC, creation.Id(), access.Id()));
    if (!file_.Valid()) {
        Fail("cannot make", "an HDF5 file in memory");
    }
}

bool Hdf5ImageWriter::Fail(std::string_view what, std::string_view path) {
    if (error_.empty()) {
        error_ = std::string(what) + " " + std::string(path);
    }
    return false;
}

Hdf5Handle Hdf5ImageWriter::Open(std::string_view path) {
    return Hdf5Handle(H5Oopen(file_.Id(), std::string(path).c_str(), H5P_DEFAULT));
}

bool Hdf5ImageWriter::Group(std::string_view path) {
    if (!Ok()) {
        return false;
    }
    Hdf5Handle properties(H5Pcreate(H5P_GROUP_CREATE));
    if (!properties.Valid() || H5Pset_obj_track_times(properties.Id(), false) < 0) {
        return Fail("cannot prepare the group", path);
    }
    Hdf5Handle group(H5Gcreate2(file_.Id(), std::string(path).c_str(), H5P_DEFAULT, properties.Id(),
                                H5P_DEFAULT));
    return group.Valid() || Fail("cannot make the group", path);
}

bool Hdf5ImageWriter::SoftLink(std::string_view path, std::string_view target) {
    return Ok() && (H5Lcreate_soft(std::string(target).c_str(), file_.Id(),
                                   std::string(path).c_str(), H5P_DEFAULT, H5P_DEFAULT) >= 0 ||
                    Fail("cannot link", path));
}

bool Hdf5ImageWriter::Attribute(std::string_view path, std::string_view name, hid_t type,
                                hid_t space, const void* value) {
    if (!Ok()) {
        return false;
    }
    const Hdf5Handle object = Open(path);
    const std::string where = std::string(path) + "@" + std::string(name);
    if (!object.Valid() || type < 0 || space < 0) {
        return Fail("cannot write the attribute", where);
    }
    Hdf5Handle attribute(
        H5Acreate2(object.Id(), std::string(name).c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT));
    return (attribute.Valid() && H5Awrite(attribute.Id(), type, value) >= 0) ||
           Fail("cannot write the attribute", where);
}

bool Hdf5ImageWriter::TextAttribute(std::string_view path, std::string_view name,
                                    std::string_view text) {
    const std::string owned(text);
    const char* pointer = owned.c_str();
    return Attribute(path, name, TextType().Id(), ScalarSpace().Id(), &pointer);
}

bool Hdf5ImageWriter::TextsAttribute(std::string_view path, std::string_view name,
                                     const std::vector<std::string>& texts) {
    auto pointers = Pointers(texts);
    const char* none = nullptr;
    return Attribute(path, name, TextType().Id(), ArraySpace(texts.size()).Id(),
                     pointers.empty() ? static_cast<const void*>(&none) : pointers.data());
}

bool Hdf5ImageWriter::DoubleAttribute(std::string_view path, std::string_view name, double value) {
    return Attribute(path, name, H5T_NATIVE_DOUBLE, ScalarSpace().Id(), &value);
}

bool Hdf5ImageWriter::UInt32Attribute(std::string_view path, std::string_view name,
                                      std::uint32_t value) {
    return Attribute(path, name, H5T_NATIVE_UINT32, ScalarSpace().Id(), &value);
}

bool Hdf5ImageWriter::Int64Attribute(std::string_view path, std::string_view name,
                                     std::int64_t value) {
    return Attribute(path, name, H5T_NATIVE_INT64, ScalarSpace().Id(), &value);
}

bool Hdf5ImageWriter::ReferenceAttribute(std::string_view path, std::string_view name,
                                         std::string_view target) {
    hobj_ref_t reference{};
    if (Ok() &&
        H5Rcreate(&reference, file_.Id(), std::string(target).c_str(), H5R_OBJECT, -1) < 0) {
        return Fail("cannot refer to", target);
    }
    return Attribute(path, name, H5T_STD_REF_OBJ, ScalarSpace().Id(), &reference);
}

bool Hdf5ImageWriter::Dataset(std::string_view path, hid_t type, hid_t space, const void* values) {
    if (!Ok()) {
        return false;
    }
    if (type < 0 || space < 0) {
        return Fail("cannot write the dataset", path);
    }
    Hdf5Handle dataset(H5Dcreate2(file_.Id(), std::string(path).c_str(), type, space, H5P_DEFAULT,
                                  objectProperties_.Id(), H5P_DEFAULT));
    const bool empty = H5Sget_simple_extent_npoints(space) == 0;
    return (dataset.Valid() &&
            (empty || H5Dwrite(dataset.Id(), type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0)) ||
           Fail("cannot write the dataset", path);
}

bool Hdf5ImageWriter::TextScalar(std::string_view path, std::string_view text) {
    const std::string owned(text);
    const char* pointer = owned.c_str();
    return Dataset(path, TextType().Id(), ScalarSpace().Id(), &pointer);
}

bool Hdf5ImageWriter::Texts(std::string_view path, const std::vector<std::string>& texts) {
    const auto pointers = Pointers(texts);
    return Dataset(path, TextType().Id(), ArraySpace(texts.size()).Id(), pointers.data());
}

bool Hdf5ImageWriter::DoubleScalar(std::string_view path, double value) {
    return Dataset(path, H5T_NATIVE_DOUBLE, ScalarSpace().Id(), &value);
}

bool Hdf5ImageWriter::Doubles(std::string_view path, std::span<const double> values) {
    return Dataset(path, H5T_NATIVE_DOUBLE, ArraySpace(values.size()).Id(), values.data());
}

bool Hdf5ImageWriter::Int64s(std::string_view path, std::span<const std::int64_t> values) {
    return Dataset(path, H5T_NATIVE_INT64, ArraySpace(values.size()).Id(), values.data());
}

bool Hdf5ImageWriter::UInt64s(std::string_view path, std::span<const std::uint64_t> values) {
    return Dataset(path, H5T_NATIVE_UINT64, ArraySpace(values.size()).Id(), values.data());
}

bool Hdf5ImageWriter::ByteRows(std::string_view path, std::span<const std::uint8_t> bytes,
                               std::size_t rows) {
    const hsize_t dims[2] = {rows, rows == 0 ? 0 : bytes.size() / rows};
    const Hdf5Handle space(H5Screate_simple(2, dims, nullptr));
    return Dataset(path, H5T_NATIVE_UINT8, space.Id(), bytes.data());
}

bool Hdf5ImageWriter::References(std::string_view path, const std::vector<std::string>& targets) {
    std::vector<hobj_ref_t> references(targets.size());
    for (std::size_t i = 0; Ok() && i < targets.size(); ++i) {
        if (H5Rcreate(&references[i], file_.Id(), targets[i].c_str(), H5R_OBJECT, -1) < 0) {
            return Fail("cannot refer to", targets[i]);
        }
    }
    return Dataset(path, H5T_STD_REF_OBJ, ArraySpace(targets.size()).Id(), references.data());
}

bool Hdf5ImageWriter::SeriesPartReferences(std::string_view path,
                                           const std::vector<SeriesPartReference>& parts) {
    std::vector<StoredPart> stored(parts.size());
    for (std::size_t i = 0; Ok() && i < parts.size(); ++i) {
        stored[i] = {parts[i].Start, parts[i].Count, {}};
        if (H5Rcreate(&stored[i].Target, file_.Id(), parts[i].Target.c_str(), H5R_OBJECT, -1) < 0) {
            return Fail("cannot refer to", parts[i].Target);
        }
    }
    Hdf5Handle type(H5Tcreate(H5T_COMPOUND, sizeof(StoredPart)));
    if (!type.Valid() ||
        H5Tinsert(type.Id(), "idx_start", HOFFSET(StoredPart, Start), H5T_NATIVE_INT32) < 0 ||
        H5Tinsert(type.Id(), "count", HOFFSET(StoredPart, Count), H5T_NATIVE_INT32) < 0 ||
        H5Tinsert(type.Id(), "timeseries", HOFFSET(StoredPart, Target), H5T_STD_REF_OBJ) < 0) {
        return Fail("cannot write the dataset", path);
    }
    return Dataset(path, type.Id(), ArraySpace(parts.size()).Id(), stored.data());
}

bool Hdf5ImageWriter::TakeImage(std::vector<std::uint8_t>& image) {
    if (!Ok() || H5Fflush(file_.Id(), H5F_SCOPE_GLOBAL) < 0) {
        return Fail("cannot finish", "the HDF5 file in memory");
    }
    const ssize_t size = H5Fget_file_image(file_.Id(), nullptr, 0);
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size <= 0 || H5Fget_file_image(file_.Id(), bytes.data(), bytes.size()) != size) {
        return Fail("cannot take the image of", "the HDF5 file in memory");
    }
    file_.Close();
    image = std::move(bytes);
    return true;
}

} // namespace korvelin
