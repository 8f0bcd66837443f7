#include "LensDesignRays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "Utf8Conversion.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace o = hostOffsets;
using Complex = std::complex<double>;

double power(const std::array<Complex, 3>& field)
{
    return std::norm(field[0]) + std::norm(field[1]) + std::norm(field[2]);
}

std::array<double, 3> directionOf(const BsdfPluginInteraction_V2& ray)
{
    return {ray.direction[0], ray.direction[1], ray.direction[2]};
}

int codeFor(const std::array<double, 3>& in, const std::array<double, 3>& out)
{
    return (out[2] > 0.0) == (in[2] > 0.0) ? 1 : -1;
}

}  // namespace

RayFunction diffraction2dRays(const LensDesignEntries& dll, const std::string& gratingPathUtf8)
{
    const std::filesystem::path path(wideFromUtf8(gratingPathUtf8));
    const std::wstring directory = path.parent_path().wstring();
    const std::wstring name = path.filename().wstring();
    if (directory.size() > 265 || name.size() > 65)
        throw std::invalid_argument("the host's fields hold a folder of 265 and a name of 65 characters at most");
    return [&dll, directory, name](BsdfPluginInteraction_V2& ray) {
        const std::array<double, 3> in = directionOf(ray);
        HostDiffractionBlock block;
        block.setFile(directory, name);
        block.setRay(in, ray.lambda, ray.n1, ray.n2, fieldFromSP({ray.esr, ray.esi}, {ray.epr, ray.epi}, in));
        block.set(o::position, ray.x);
        block.set(o::position + 8, ray.y);
        block.setParams({1.0});  // "Stochastic mode"
        block.setOrder(0, 0, 0);
        if (dll.UserDiffraction2D(block.data()) != 0)
            throw std::runtime_error("UserDiffraction2D returned -1");
        if (block.outputPower() == 0.0)
            return 0;
        const std::array<double, 3> out = block.outCosine();
        for (int i = 0; i < 3; ++i)
            ray.direction[i] = out[i];
        ray.energy = block.outputPower();
        return codeFor(in, out);
    };
}

RayFunction userSurfaceRays(const LensDesignEntries& dll, const std::string& fileNameUtf8,
                            const std::vector<ExpectedOrder>& orders, std::uint64_t seed)
{
    return [&dll, fileNameUtf8, orders, seed](BsdfPluginInteraction_V2& ray) {
        // Trivially destructible, so a plain thread_local in every build.
        thread_local std::mt19937_64 generator(seed + std::hash<std::thread::id>()(std::this_thread::get_id()));
        const std::array<double, 3> in = directionOf(ray);
        const std::array<Complex, 3> field = fieldFromSP({ray.esr, ray.esi}, {ray.epr, ray.epi}, in);
        const double incident = power(field);
        // Every order's power first: as the library draws, over the orders'
        // total where it exceeds the incident power, else over the incident
        // power with the rest lost.
        struct Leaving {
            std::array<double, 3> direction;
            bool reflected;
            double power;
        };
        std::vector<Leaving> leaving;
        double total = 0.0;
        for (const ExpectedOrder& order : orders) {
            HostSurfaceRecords records;
            records.setFileName(fileNameUtf8);
            records.setRequest(5);
            records.setParam(1, order.n);  // "Order X"
            records.setParam(2, order.m);  // "Order Y"
            // A reflecting surface: the host's space after it is mirrored,
            // and the direction it is handed back is in that space.
            records.setInt(o::inReflecting, order.reflected ? 1 : 0);
            records.setInt(o::inMirrorSpaceAfter, order.reflected ? 1 : 0);
            records.setRay(in, ray.lambda / 1000.0, ray.n1, ray.n2, field);
            if (dll.UserDefinedSurface5(records.output(), records.input()) != 0)
                continue;  // the order does not leave ("Cannot diffract rays.")
            const double share = incident > 0.0 ? power(records.field()) / incident : 0.0;
            leaving.push_back({records.direction(), order.reflected, share});
            total += share;
        }
        const double draw = std::uniform_real_distribution<double>(0.0, std::max(1.0, total))(generator);
        double cumulative = 0.0;
        for (const Leaving& order : leaving) {
            cumulative += order.power;
            if (draw < cumulative) {
                std::array<double, 3> out = order.direction;
                for (int i = 0; i < 3; ++i)
                    ray.direction[i] = out[i] = order.reflected ? -out[i] : out[i];
                ray.energy = 1.0;
                return codeFor(in, out);
            }
        }
        return 0;
    };
}

void loadUserSurface(const LensDesignEntries& dll, const std::string& fileNameUtf8)
{
    HostSurfaceRecords records;
    records.setFileName(fileNameUtf8);
    records.setRequest(2);
    if (dll.UserDefinedSurface5(records.output(), records.input()) != 0)
        throw std::runtime_error("UserDefinedSurface5 cannot load " + fileNameUtf8 +
                                 " from the host's data folder (HKCU\\SOFTWARE\\Taldo TaldoRoot, else "
                                 "Documents, then DLL\\Surfaces\\; see --data-root)");
}

#if defined(_WIN32)

namespace {

namespace fs = std::filesystem;

// How long an installation waits for other runs to stop reading the file it
// replaces: 5 s in all.
constexpr int RenameAttempts = 50;
constexpr DWORD RenameRetryMilliseconds = 100;

// Both files read to their ends and hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second)
        return false;
    constexpr std::streamsize Chunk = 1 << 16;
    std::vector<char> x(Chunk), y(Chunk);
    for (;;) {
        first.read(x.data(), Chunk);
        second.read(y.data(), Chunk);
        const std::streamsize n = first.gcount();
        if (n != second.gcount() || first.bad() || second.bad() ||
            !std::equal(x.data(), x.data() + n, y.data()))
            return false;
        if (n < Chunk)
            return true;
    }
}

std::runtime_error systemError(const std::string& what, DWORD code)
{
    return std::runtime_error(what + ": " + std::system_category().message(static_cast<int>(code)));
}

// Copies `grating` to `installed` without a moment in which `installed` is
// missing or half written: another run may be loading it. The copy goes to
// a name of this process's own beside it and is renamed over it.
void replaceInstalledFile(const fs::path& grating, const fs::path& installed)
{
    const fs::path partial = installed.parent_path() /
                             (installed.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
                              L"." + std::to_wstring(std::random_device()()) + L".partial");
    if (!CopyFileW(grating.c_str(), partial.c_str(), TRUE)) {
        const DWORD code = GetLastError();
        throw systemError("cannot copy " + grating.u8string() + " to " + partial.u8string(), code);
    }
    // A run beside this one that is reading the file (comparing it, or
    // loading it) keeps it from being replaced for a moment, and may itself
    // install the same bytes meanwhile.
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(partial.c_str(), installed.c_str(), MOVEFILE_REPLACE_EXISTING))
            return;
        const DWORD code = GetLastError();
        const bool installedMeanwhile = sameBytes(grating, installed);
        if (installedMeanwhile || attempt == RenameAttempts) {
            DeleteFileW(partial.c_str());
            if (installedMeanwhile)
                return;
            throw systemError("cannot replace " + installed.u8string(), code);
        }
        Sleep(RenameRetryMilliseconds);
    }
}

}  // namespace

void installInDataRoot(const std::string& dataRootUtf8, const std::string& gratingPathUtf8)
{
    const fs::path root(wideFromUtf8(dataRootUtf8));
    const fs::path grating(wideFromUtf8(gratingPathUtf8));
    fs::create_directories(root / L"DLL" / L"Surfaces");
    // A file there with the same bytes, the grating file itself among them,
    // is used as it is: another run may be loading it, and the grating file
    // must never be replaced by its own copy.
    const fs::path installed = root / L"DLL" / L"Surfaces" / grating.filename();
    std::error_code notThere;
    if (!fs::equivalent(grating, installed, notThere) && !sameBytes(grating, installed))
        replaceInstalledFile(grating, installed);
    const std::wstring value = root.wstring();
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Taldo", L"TaldoRoot", REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot set HKCU\\SOFTWARE\\Taldo TaldoRoot (error " + std::to_string(status) +
                                 ")");
}

#else

void installInDataRoot(const std::string&, const std::string&)
{
    throw std::runtime_error("--data-root sets the Windows registry: Windows build only");
}

#endif
