/*
 * Builds the byte records that the host hands the library and reads back what it writes into them.
 * The records are the diffraction block and the user-surface input and output records. Each field
 * is reached by a byte offset from hostOffsets, and compile-time checks tie every offset to the
 * library's own layout. Values are copied in and out with memcpy, so no field needs to be aligned.
 * Free helpers convert between S/P amplitudes and Cartesian fields. On Windows, LensDesignLibrary
 * loads the library and resolves its entry points; other builds throw when it is constructed.
 */
#include "LensDesignHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Utf8Conversion.h"
#include "diffraction/DiffractionData.h"
#include "user-surface/UserSurfaceRecords.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using quelbrant::DiffractionData;
using quelbrant::UserSurfaceInput;
using quelbrant::UserSurfaceOutput;
namespace o = hostOffsets;

// The host's offsets are the library's.
static_assert(o::position == DiffractionData::byteOffset(DiffractionData::position));
// If any offset disagrees with the library's layout, compilation stops, so a field is never
// written where the library reads a different one.
static_assert(o::cosine == DiffractionData::byteOffset(DiffractionData::cosine));
static_assert(o::normal == DiffractionData::byteOffset(DiffractionData::normal));
static_assert(o::wavelength == DiffractionData::byteOffset(DiffractionData::wavelength));
static_assert(o::type == DiffractionData::byteOffset(DiffractionData::type));
static_assert(o::approachIndex == DiffractionData::byteOffset(DiffractionData::approachIndex));
static_assert(o::exitIndex == DiffractionData::byteOffset(DiffractionData::exitIndex));
// Only the X order's offset is checked here; setOrder assumes that Y sits 8 bytes after X.
static_assert(o::traceOrder == DiffractionData::byteOffset(DiffractionData::traceOrderX));
static_assert(o::expectedOrderX == DiffractionData::byteOffset(DiffractionData::expectedOrderX));
static_assert(o::expectedOrderY == DiffractionData::byteOffset(DiffractionData::expectedOrderY));
static_assert(o::field == DiffractionData::byteOffset(DiffractionData::field));
static_assert(o::requestedType == DiffractionData::byteOffset(DiffractionData::requestedType));
static_assert(o::outputPower == DiffractionData::byteOffset(DiffractionData::outputPower));
static_assert(o::outCosine == DiffractionData::byteOffset(DiffractionData::outCosine));
static_assert(o::outField == DiffractionData::byteOffset(DiffractionData::outField));
static_assert(o::fileName == DiffractionData::fileNameBytes);
static_assert(o::directory == DiffractionData::directoryBytes);
static_assert(o::paramCount == DiffractionData::byteOffset(DiffractionData::paramCount));
static_assert(o::params == DiffractionData::byteOffset(DiffractionData::paramValues));
static_assert(o::inType == offsetof(UserSurfaceInput, type));
static_assert(o::inItem == offsetof(UserSurfaceInput, item));
static_assert(o::inReflecting == offsetof(UserSurfaceInput, reflecting));
static_assert(o::inMirrorSpaceAfter == offsetof(UserSurfaceInput, mirrorSpaceAfter));
static_assert(o::inTraceState == offsetof(UserSurfaceInput, traceState));
static_assert(o::inE == offsetof(UserSurfaceInput, E));
static_assert(o::inWavelength == offsetof(UserSurfaceInput, wavelength));
static_assert(o::inApproachIndex == offsetof(UserSurfaceInput, approachIndex));
static_assert(o::inExitIndex == offsetof(UserSurfaceInput, exitIndex));
static_assert(o::inCurvature == offsetof(UserSurfaceInput, curvature));
static_assert(o::inConic == offsetof(UserSurfaceInput, conic));
static_assert(o::inParam == offsetof(UserSurfaceInput, param));
static_assert(o::inFileName == offsetof(UserSurfaceInput, fileName));
static_assert(o::outX == offsetof(UserSurfaceOutput, x));
static_assert(o::outL == offsetof(UserSurfaceOutput, l));
static_assert(o::outNormalL == offsetof(UserSurfaceOutput, normalL));
static_assert(o::outPath == offsetof(UserSurfaceOutput, path));
static_assert(o::outSag == offsetof(UserSurfaceOutput, sag));
static_assert(o::outSagSecond == offsetof(UserSurfaceOutput, sagSecond));
static_assert(o::outExtra == offsetof(UserSurfaceOutput, extra));
static_assert(o::outTransmission == offsetof(UserSurfaceOutput, transmission));
static_assert(o::outText == offsetof(UserSurfaceOutput, text));
// The buffers are sized by these constants, and every offsetof-based write must stay inside them;
// these checks make sure each struct fits its buffer.
static_assert(HostSurfaceRecords::InputBytes >= sizeof(UserSurfaceInput));
static_assert(HostSurfaceRecords::OutputBytes >= sizeof(UserSurfaceOutput));

// memcpy avoids both aliasing and alignment problems; the caller must leave sizeof(T) bytes after
// the offset, because nothing checks the range.
template <class T>
T readAt(const unsigned char* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <class T>
void writeAt(unsigned char* bytes, std::size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

}  // namespace

// The block starts as Doubles zeros, so any field never set reads as 0.0.
HostDiffractionBlock::HostDiffractionBlock() : mDoubles(Doubles, 0.0) {}

double HostDiffractionBlock::get(std::size_t byteOffset) const
{
    return readAt<double>(reinterpret_cast<const unsigned char*>(mDoubles.data()), byteOffset);
}

void HostDiffractionBlock::set(std::size_t byteOffset, double value)
{
    writeAt(reinterpret_cast<unsigned char*>(mDoubles.data()), byteOffset, value);
}

// Writes exactly `units` 16-bit code units: longer text is cut off with no terminator, and shorter
// text is padded with zeros ("ab" with 4 units gives a, b, 0, 0); each wchar_t is narrowed to 16
// bits.
void HostDiffractionBlock::setText(std::size_t byteOffset, std::size_t units, const std::wstring& text)
{
    auto* bytes = reinterpret_cast<unsigned char*>(mDoubles.data());
    for (std::size_t i = 0; i < units; ++i)
        writeAt(bytes, byteOffset + 2 * i, static_cast<std::uint16_t>(i < text.size() ? text[i] : 0));
}

// The ray starts at the origin with the surface normal along +z. Each field component takes 16
// bytes, real part then imaginary part. The wavelength is stored in micrometres, so 500 nm becomes
// 0.5.
void HostDiffractionBlock::setRay(const std::array<double, 3>& direction, double wavelengthNm, double n1,
                                  double n2, const std::array<std::complex<double>, 3>& field)
{
    for (int i = 0; i < 3; ++i) {
        set(o::position + 8 * i, 0.0);
        set(o::cosine + 8 * i, direction[i]);
        set(o::normal + 8 * i, i == 2 ? 1.0 : 0.0);
        set(o::field + 16 * i, field[i].real());
        set(o::field + 16 * i + 8, field[i].imag());
    }
    set(o::wavelength, wavelengthNm / 1000.0);
    set(o::approachIndex, n1);
    set(o::exitIndex, n2);
}

void HostDiffractionBlock::setFile(const std::wstring& directory, const std::wstring& fileName)
{
    setText(o::directory, 265, directory);
    setText(o::fileName, 65, fileName);
}

// The count is stored as a double, like every other field in the block; the number of parameters
// is not checked against the block's size.
void HostDiffractionBlock::setParams(const std::vector<double>& params)
{
    set(o::paramCount, static_cast<double>(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i)
        set(o::params + 8 * i, params[i]);
}

// The same x and y are written as both the order to trace and the expected order, and all are
// stored as doubles.
void HostDiffractionBlock::setOrder(int x, int y, int type)
{
    set(o::traceOrder, x);
    set(o::traceOrder + 8, y);
    set(o::expectedOrderX, x);
    set(o::expectedOrderY, y);
    set(o::type, type);
}

double HostDiffractionBlock::outputPower() const
{
    return get(o::outputPower);
}

std::array<double, 3> HostDiffractionBlock::outCosine() const
{
    return {get(o::outCosine), get(o::outCosine + 8), get(o::outCosine + 16)};
}

// Both records start as zero bytes, so integer fields and text left unset read as 0.
HostSurfaceRecords::HostSurfaceRecords() : in(InputBytes, 0), out(OutputBytes, 0) {}

void HostSurfaceRecords::setInt(std::size_t byteOffset, std::int32_t value)
{
    writeAt(in.data(), byteOffset, value);
}

void HostSurfaceRecords::setInputDouble(std::size_t byteOffset, double value)
{
    writeAt(in.data(), byteOffset, value);
}

void HostSurfaceRecords::setOutputDouble(std::size_t byteOffset, double value)
{
    writeAt(out.data(), byteOffset, value);
}

double HostSurfaceRecords::inputDouble(std::size_t byteOffset) const
{
    return readAt<double>(in.data(), byteOffset);
}

double HostSurfaceRecords::outputDouble(std::size_t byteOffset) const
{
    return readAt<double>(out.data(), byteOffset);
}

std::int32_t HostSurfaceRecords::inputInt(std::size_t byteOffset) const
{
    return readAt<std::int32_t>(in.data(), byteOffset);
}

// Reads up to the first zero byte, but never past the end of the output record, so text with no
// terminator stops at the buffer's end.
std::string HostSurfaceRecords::text() const
{
    const char* text = reinterpret_cast<const char*>(out.data() + o::outText);
    return std::string(text, strnlen(text, OutputBytes - o::outText));
}

void HostSurfaceRecords::setRequest(int type, int item)
{
    setInt(o::inType, type);
    setInt(o::inItem, item);
}

void HostSurfaceRecords::setParam(int number, double value)
{
    setInputDouble(o::inParam + 8 * static_cast<std::size_t>(number), value);
}

// Names of 260 bytes or more are rejected, so after the 260-byte clear at least one zero byte
// always ends the name (259 bytes leave byte 259 zero); the UTF-8 bytes are copied unchanged.
void HostSurfaceRecords::setFileName(const std::string& utf8)
{
    if (utf8.size() >= 260)
        throw std::invalid_argument("file name too long for the host's record: " + utf8);
    std::memset(in.data() + o::inFileName, 0, 260);
    std::memcpy(in.data() + o::inFileName, utf8.data(), utf8.size());
}

// Position and direction go into the output record (outX, outL), while the field, wavelength and
// indices go into the input record. The wavelength is already in micrometres here. direction()
// reads outL, so it returns whatever the library left there, or the direction set here.
void HostSurfaceRecords::setRay(const std::array<double, 3>& direction, double wavelengthUm, double n1, double n2,
                                const std::array<std::complex<double>, 3>& field)
{
    for (int i = 0; i < 3; ++i) {
        setOutputDouble(o::outX + 8 * i, 0.0);
        setOutputDouble(o::outL + 8 * i, direction[i]);
        setInputDouble(o::inE + 16 * i, field[i].real());
        setInputDouble(o::inE + 16 * i + 8, field[i].imag());
    }
    setInputDouble(o::inWavelength, wavelengthUm);
    setInputDouble(o::inApproachIndex, n1);
    setInputDouble(o::inExitIndex, n2);
}

std::array<double, 3> HostSurfaceRecords::direction() const
{
    return {outputDouble(o::outL), outputDouble(o::outL + 8), outputDouble(o::outL + 16)};
}

std::array<std::complex<double>, 3> HostSurfaceRecords::field() const
{
    std::array<std::complex<double>, 3> e;
    for (int i = 0; i < 3; ++i)
        e[i] = {inputDouble(o::inE + 16 * i), inputDouble(o::inE + 16 * i + 8)};
    return e;
}

// The basis is s = (sin phi, -cos phi, 0) and p = (cos theta cos phi, cos theta sin phi, -sin
// theta). sin theta is clamped at 0 when rounding pushes |u[2]| above 1. Example: u = (0, 0, 1)
// gives phi 0, s = (0, -1, 0) and p = (1, 0, 0), so es = 1 yields (0, -1, 0).
std::array<std::complex<double>, 3> fieldFromSP(std::complex<double> es, std::complex<double> ep,
                                                const std::array<double, 3>& u)
{
    const double phi = std::atan2(u[1], u[0]);
    const double cosTheta = u[2];
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double s[3] = {std::sin(phi), -std::cos(phi), 0.0};
    const double p[3] = {cosTheta * std::cos(phi), cosTheta * std::sin(phi), -sinTheta};
    return {es * s[0] + ep * p[0], es * s[1] + ep * p[1], es * s[2] + ep * p[2]};
}

// This inverts fieldFromSP by projecting onto s and dividing the x-y part along phi by cos theta =
// u[2]. It therefore needs a direction that is not grazing, because u[2] = 0 divides by zero.
std::array<std::complex<double>, 2> spFromField(const std::array<std::complex<double>, 3>& field,
                                                const std::array<double, 3>& u)
{
    const double phi = std::atan2(u[1], u[0]);
    const double s = std::sin(phi), c = std::cos(phi);
    return {s * field[0] - c * field[1], (c * field[0] + s * field[1]) / u[2]};
}

#if defined(_WIN32)

namespace {

// The missing export is named in the exception. The cast goes through void* because FARPROC does
// not convert directly to another function pointer type.
template <typename Function>
void resolve(Function*& slot, HMODULE module, const char* name)
{
    FARPROC address = GetProcAddress(module, name);
    if (address == nullptr)
        throw std::runtime_error(std::string("the library does not export ") + name);
    slot = reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
}

}  // namespace

// The UTF-8 path is widened for LoadLibraryW, and a failure reports the Windows error code. The
// module is freed before rethrowing, because a constructor that throws never runs the destructor.
LensDesignLibrary::LensDesignLibrary(const std::string& pathUtf8)
{
    HMODULE module = LoadLibraryW(wideFromUtf8(pathUtf8).c_str());
    if (module == nullptr)
        throw std::runtime_error("cannot load " + pathUtf8 + " (Windows error " + std::to_string(GetLastError()) +
                                 ")");
    mHandle = module;
    try {
        resolve(mEntries.UserDefinedSurface5, module, "UserDefinedSurface5");
        resolve(mEntries.UserDiffraction2D, module, "UserDiffraction2D");
        resolve(mEntries.UserParamNames2D, module, "UserParamNames2D");
    } catch (...) {
        FreeLibrary(module);
        throw;
    }
}

LensDesignLibrary::~LensDesignLibrary()
{
    FreeLibrary(static_cast<HMODULE>(mHandle));
}

// MAKEINTRESOURCEA passes the ordinal as the low word of the name, so ordinals above 65535 are
// truncated. The result is null when nothing has that ordinal.
void* LensDesignLibrary::byOrdinal(unsigned ordinal) const
{
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(mHandle), MAKEINTRESOURCEA(static_cast<WORD>(ordinal))));
}

#else

// Outside Windows, construction always throws, so no usable library object ever exists; byOrdinal
// below returns null.
LensDesignLibrary::LensDesignLibrary(const std::string& pathUtf8)
{
    throw std::runtime_error("the lens-design entry points exist in the Windows build only, not in " + pathUtf8);
}

LensDesignLibrary::~LensDesignLibrary() = default;

void* LensDesignLibrary::byOrdinal(unsigned) const
{
    return nullptr;
}

#endif
