// An HDF5 file made in memory and handed out as its bytes.
#include "files/nwb/hdf5_image_writer.h"

#include <algorithm>
#include <array>

namespace korvelin {
namespace {

// How much the in-memory file grows at a time.
constexpr std::size_t ImageIncrement = 1 << 20;
// HDF5 converts values to their stored form in a buffer that holds, per value, the larger of
// its form in memory and in the file (at most 16 bytes here: a text's reference into the
// file's heap, a series part), and clears 1 MiB for each write that converts (texts,
// references, series parts) by default. A write is given room for its values, up to that
// default, so that it converts them in as many passes as before.
constexpr std::size_t ConversionBytesPerValue = 32;
constexpr std::size_t DefaultConversionBuffer = 1 << 20;
// How many of the objects used last stay open. Few: with every object of a file of thousands
// of sweeps left open to the end, the file took longer to make than with each closed at once.
constexpr std::size_t KeptObjects = 16;

// In memory a value of this type is a `char*` to text ending in a zero byte, so each text is
// written through a pointer to such a pointer. If a setting fails, the handle is closed, and the
// validity check in the constructor then sees it.
Hdf5Handle TextType() {
    Hdf5Handle type(H5Tcopy(H5T_C_S1));
    if (type.Valid() &&
        (H5Tset_size(type.Id(), H5T_VARIABLE) < 0 || H5Tset_cset(type.Id(), H5T_CSET_UTF8) < 0)) {
        type.Close();
    }
    return type;
}

// With no maximum given, the extent is fixed at `count`, and a count of 0 gives a space with no
// points. Callers use the returned temporary within a single expression, which keeps the
// identifier open until the HDF5 call in it has ended.
Hdf5Handle ArraySpace(std::size_t count) {
    const hsize_t dims[1] = {count};
    return Hdf5Handle(H5Screate_simple(1, dims, nullptr));
}

// The pointers borrow from `texts`, which must stay alive and unchanged until HDF5 has read them.
// HDF5 takes each one as a C string, so a text with a zero byte inside is written only up to that
// byte.
std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const auto& text : texts) {
        pointers.push_back(text.c_str());
    }
    return pointers;
}

// One element as it lies in memory. StoredPartType() tells HDF5 the offset of each member, so a
// change to the members here must be made there too.
struct StoredPart {
    std::int32_t Start;
    std::int32_t Count;
    hobj_ref_t Target;
};

// The same compound type describes the values in memory and in the file, because Dataset() passes
// one type both for making and for writing. The three names become part of the file, and readers
// look the members up by them.
Hdf5Handle StoredPartType() {
    Hdf5Handle type(H5Tcreate(H5T_COMPOUND, sizeof(StoredPart)));
    if (type.Valid() &&
        (H5Tinsert(type.Id(), "idx_start", HOFFSET(StoredPart, Start), H5T_NATIVE_INT32) < 0 ||
         H5Tinsert(type.Id(), "count", HOFFSET(StoredPart, Count), H5T_NATIVE_INT32) < 0 ||
         H5Tinsert(type.Id(), "timeseries", HOFFSET(StoredPart, Target), H5T_STD_REF_OBJ) < 0)) {
        type.Close();
    }
    return type;
}

// Creation properties of objects that keep no time stamps.
Hdf5Handle WithoutTimes(hid_t kind) {
    Hdf5Handle properties(H5Pcreate(kind));
    if (properties.Valid() && H5Pset_obj_track_times(properties.Id(), false) < 0) {
        properties.Close();
    }
    return properties;
}

} // namespace

// `lock_` is the first member, so it is taken before the other initialisers call HDF5 and released
// after the other handles have closed. Reordering the members would let HDF5 calls run outside the
// lock.
Hdf5ImageWriter::Hdf5ImageWriter()
    : lock_(Hdf5Lock()), textType_(TextType()), scalarSpace_(H5Screate(H5S_SCALAR)),
      groupProperties_(WithoutTimes(H5P_GROUP_CREATE)),
      objectProperties_(WithoutTimes(H5P_DATASET_CREATE)),
      conversionTransfer_(H5Pcreate(H5P_DATASET_XFER)), seriesPartType_(StoredPartType()) {
    Hdf5Handle access(H5Pcreate(H5P_FILE_ACCESS));
    // A file creation list also holds the creation properties of the root group, so the root goes
    // without time stamps like the objects made later.
    const Hdf5Handle creation = WithoutTimes(H5P_FILE_CREATE);
    if (!access.Valid() || !creation.Valid() || !textType_.Valid() || !scalarSpace_.Valid() ||
        !groupProperties_.Valid() || !objectProperties_.Valid() || !conversionTransfer_.Valid() ||
        !seriesPartType_.Valid() || H5Pset_fapl_core(access.Id(), ImageIncrement, false) < 0) {
        // A constructor has no result to return, so the failure is kept as the error: Ok() is
        // false from here on and the writing calls give up before they touch the missing file.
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
    // Only the first failure is kept, since later ones usually follow from it. The result is false
    // in each case, so callers can end with `|| Fail(...)`.
    if (error_.empty()) {
        error_ = std::string(what) + " " + std::string(path);
    }
    return false;
}

// The identifier is borrowed from `recent_`: it stays good only until enough later calls to Keep()
// push its entry out. Use it at once and never close it or store it.
hid_t Hdf5ImageWriter::Object(std::string_view path) {
    const auto kept = std::find_if(recent_.rbegin(), recent_.rend(),
                                   [&](const auto& entry) { return entry.first == path; });
    // The search runs from the back, where a repeated path is most likely found. `base()` points
    // one past the entry, hence the `- 1`: with A B C D kept and B asked for, the rotation gives A
    // C D B.
    if (kept != recent_.rend()) {
        std::rotate(kept.base() - 1, kept.base(), recent_.end()); // the most recent again
        return recent_.back().second.Id();
    }
    const std::string name(path);
    Hdf5Handle object(H5Oopen(file_.Id(), name.c_str(), H5P_DEFAULT));
    // Read before the move, which leaves `object` with an invalid identifier.
    const hid_t id = object.Id();
    return Keep(path, std::move(object)) ? id : H5I_INVALID_HID;
}

// Takes ownership of the handle. An invalid one is refused, so callers can pass the result of a
// create or open call straight in and test both steps at once.
bool Hdf5ImageWriter::Keep(std::string_view path, Hdf5Handle object) {
    if (!object.Valid()) {
        return false;
    }
    // The front entry is the one unused for longest. With 16 entries kept, a seventeenth closes
    // that one first, so the list never grows past `KeptObjects`.
    if (recent_.size() == KeptObjects) {
        recent_.erase(recent_.begin());
    }
    recent_.emplace_back(std::string(path), std::move(object));
    return true;
}

// "/general/devices" gives the kept handle of "/general" and the name "devices"; "/general" gives
// the root and "general". A path without a slash is placed directly in the file. `Group` is
// negative where the parent cannot be opened, which callers must check.
Hdf5ImageWriter::Place Hdf5ImageWriter::PlaceOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {file_.Id(), std::string(path)};
    }
    return {Object(slash == 0 ? "/" : path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

// The target must exist already, because an object reference holds the object's place in the file
// and not its path. The "." names the object behind the handle itself, and -1 stands for the
// region that this kind of reference does not have.
bool Hdf5ImageWriter::Refer(std::string_view target, hobj_ref_t& reference) {
    const hid_t object = Object(target);
    return (object >= 0 && H5Rcreate(&reference, object, ".", H5R_OBJECT, -1) >= 0) ||
           Fail("cannot refer to", target);
}

// Parents are not made on the way: "/a/b" fails unless "/a" was made before. A path that already
// exists fails as well.
bool Hdf5ImageWriter::Group(std::string_view path) {
    if (!Ok()) {
        return false;
    }
    const Place place = PlaceOf(path);
    return (place.Group >= 0 &&
            Keep(path, Hdf5Handle(H5Gcreate2(place.Group, place.Name.c_str(), H5P_DEFAULT,
                                             groupProperties_.Id(), H5P_DEFAULT)))) ||
           Fail("cannot make the group", path);
}

// The target is stored as text and not looked up, so it may be made after the link, or not at all.
bool Hdf5ImageWriter::SoftLink(std::string_view path, std::string_view target) {
    if (!Ok()) {
        return false;
    }
    const Place place = PlaceOf(path);
    return (place.Group >= 0 &&
            H5Lcreate_soft(std::string(target).c_str(), place.Group, place.Name.c_str(),
                           H5P_DEFAULT, H5P_DEFAULT) >= 0) ||
           Fail("cannot link", path);
}

// All attribute calls end here. The callers do not check their type and space handles; a failed
// one arrives as a negative identifier and is refused below. An attribute of the same name on the
// object makes the creation fail, so each can be written once.
bool Hdf5ImageWriter::Attribute(std::string_view path, std::string_view name, hid_t type,
                                hid_t space, const void* value) {
    if (!Ok()) {
        return false;
    }
    const hid_t object = Object(path);
    if (object >= 0 && type >= 0 && space >= 0) {
        const Hdf5Handle attribute(
            H5Acreate2(object, std::string(name).c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT));
        if (attribute.Valid() && H5Awrite(attribute.Id(), type, value) >= 0) {
            return true;
        }
    }
    return Fail("cannot write the attribute", std::string(path) + "@" + std::string(name));
}

bool Hdf5ImageWriter::TextAttribute(std::string_view path, std::string_view name,
                                    std::string_view text) {
    // A `string_view` need not end in a zero byte, but HDF5 needs one, so the text is copied
    // first.
    const std::string owned(text);
    const char* pointer = owned.c_str();
    return Attribute(path, name, textType_.Id(), scalarSpace_.Id(), &pointer);
}

bool Hdf5ImageWriter::TextsAttribute(std::string_view path, std::string_view name,
                                     const std::vector<std::string>& texts) {
    auto pointers = Pointers(texts);
    // H5Awrite() is called even for an empty list and refuses a null buffer, while the data
    // pointer of an empty vector may be null. The address of `none` stands in; with no points in
    // the space, nothing is read from it.
    const char* none = nullptr;
    return Attribute(path, name, textType_.Id(), ArraySpace(texts.size()).Id(),
                     pointers.empty() ? static_cast<const void*>(&none) : pointers.data());
}

bool Hdf5ImageWriter::DoubleAttribute(std::string_view path, std::string_view name, double value) {
    return Attribute(path, name, H5T_NATIVE_DOUBLE, scalarSpace_.Id(), &value);
}

bool Hdf5ImageWriter::UInt32Attribute(std::string_view path, std::string_view name,
                                      std::uint32_t value) {
    return Attribute(path, name, H5T_NATIVE_UINT32, scalarSpace_.Id(), &value);
}

bool Hdf5ImageWriter::Int64Attribute(std::string_view path, std::string_view name,
                                     std::int64_t value) {
    return Attribute(path, name, H5T_NATIVE_INT64, scalarSpace_.Id(), &value);
}

bool Hdf5ImageWriter::ReferenceAttribute(std::string_view path, std::string_view name,
                                         std::string_view target) {
    // Ok() is tested first because Refer() would otherwise call HDF5 even after a failure. The
    // target has to exist by now, and so does the object at `path`.
    hobj_ref_t reference{};
    return Ok() && Refer(target, reference) &&
           Attribute(path, name, H5T_STD_REF_OBJ, scalarSpace_.Id(), &reference);
}

// One value gets 32 bytes and 100 values get 3200; from 32768 values on, the size stays at
// 1048576. A count of 0 is treated as 1, since HDF5 refuses a buffer of no bytes. The one list is
// changed for each dataset, so the result serves only the write that follows.
hid_t Hdf5ImageWriter::ConversionTransfer(std::size_t count) {
    const std::size_t bytes = std::min(std::max<std::size_t>(count, 1) * ConversionBytesPerValue,
                                       DefaultConversionBuffer);
    return H5Pset_buffer(conversionTransfer_.Id(), bytes, nullptr, nullptr) >= 0
               ? conversionTransfer_.Id()
               : H5I_INVALID_HID;
}

bool Hdf5ImageWriter::Dataset(std::string_view path, hid_t type, hid_t space, const void* values) {
    if (!Ok()) {
        return false;
    }
    // A scalar space counts as 1 point and an array space of no elements as 0; a negative count
    // means that the space is invalid. This is settled before the dataset is made, so a bad type
    // or space leaves nothing in the file.
    const hssize_t count = space < 0 ? -1 : H5Sget_simple_extent_npoints(space);
    const hid_t transfer =
        count < 0 ? H5I_INVALID_HID : ConversionTransfer(static_cast<std::size_t>(count));
    if (type < 0 || transfer < 0) {
        return Fail("cannot write the dataset", path);
    }
    const Place place = PlaceOf(path);
    Hdf5Handle dataset(place.Group < 0
                           ? H5I_INVALID_HID
                           : H5Dcreate2(place.Group, place.Name.c_str(), type, space, H5P_DEFAULT,
                                        objectProperties_.Id(), H5P_DEFAULT));
    // An empty dataset is made but not written: there are no values, and the caller's pointer may
    // be null.
    const bool empty = count == 0;
    const bool written = dataset.Valid() && (empty || H5Dwrite(dataset.Id(), type, H5S_ALL, H5S_ALL,
                                                               transfer, values) >= 0);
    return (written && Keep(path, std::move(dataset))) || Fail("cannot write the dataset", path);
}

bool Hdf5ImageWriter::TextScalar(std::string_view path, std::string_view text) {
    const std::string owned(text);
    const char* pointer = owned.c_str();
    return Dataset(path, textType_.Id(), scalarSpace_.Id(), &pointer);
}

bool Hdf5ImageWriter::Texts(std::string_view path, const std::vector<std::string>& texts) {
    const auto pointers = Pointers(texts);
    return Dataset(path, textType_.Id(), ArraySpace(texts.size()).Id(), pointers.data());
}

bool Hdf5ImageWriter::DoubleScalar(std::string_view path, double value) {
    return Dataset(path, H5T_NATIVE_DOUBLE, scalarSpace_.Id(), &value);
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

// Each row has `bytes.size() / rows` bytes, so the size must be a multiple of `rows`: 6 bytes in 2
// rows make a 2 by 3 array. No rows give a 0 by 0 array without dividing by zero.
bool Hdf5ImageWriter::ByteRows(std::string_view path, std::span<const std::uint8_t> bytes,
                               std::size_t rows) {
    const hsize_t dims[2] = {rows, rows == 0 ? 0 : bytes.size() / rows};
    const Hdf5Handle space(H5Screate_simple(2, dims, nullptr));
    return Dataset(path, H5T_NATIVE_UINT8, space.Id(), bytes.data());
}

bool Hdf5ImageWriter::References(std::string_view path, const std::vector<std::string>& targets) {
    std::vector<hobj_ref_t> references(targets.size());
    // After an earlier failure the loop does not run, and Dataset() returns false. Refer() records
    // its own failure, so the plain `return false` loses no message.
    for (std::size_t i = 0; Ok() && i < targets.size(); ++i) {
        if (!Refer(targets[i], references[i])) {
            return false;
        }
    }
    return Dataset(path, H5T_STD_REF_OBJ, ArraySpace(targets.size()).Id(), references.data());
}

bool Hdf5ImageWriter::SeriesPartReferences(std::string_view path,
                                           const std::vector<SeriesPartReference>& parts) {
    std::vector<StoredPart> stored(parts.size());
    for (std::size_t i = 0; Ok() && i < parts.size(); ++i) {
        // The reference starts empty and is filled by Refer() on the next line. This holds for
        // parts of -1 and -1 too, so even those must name an object that exists.
        stored[i] = {parts[i].Start, parts[i].Count, {}};
        if (!Refer(parts[i].Target, stored[i].Target)) {
            return false;
        }
    }
    return Dataset(path, seriesPartType_.Id(), ArraySpace(parts.size()).Id(), stored.data());
}

// Call this last: the file is closed on success, and nothing more can be written. `image` is
// changed only on success.
bool Hdf5ImageWriter::TakeImage(std::vector<std::uint8_t>& image) {
    // The kept objects go first, because HDF5 holds a file open behind H5Fclose() while objects in
    // it are still open.
    recent_.clear();
    if (!Ok() || H5Fflush(file_.Id(), H5F_SCOPE_GLOBAL) < 0) {
        return Fail("cannot finish", "the HDF5 file in memory");
    }
    // The first call, without a buffer, only gives the size. The second must fill exactly that
    // many bytes, or the image is refused.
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
