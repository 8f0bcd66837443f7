/*
 * Turns the command-line words of trace-rays into a TraceOptions, starting from the values the
 * caller hands in, and derives the incident direction and side from the result. parseTraceOptions
 * walks the words once and reads an option's value from the next word. Checks that involve several
 * options (ray count, direction against angles, entry point against data folder, platform and
 * wavelength) wait until every word is read, so their outcome does not depend on option order. The
 * number, count, list and polarisation parsers refuse malformed text by throwing invalid_argument
 * with the option named. usageText shows whatever values it is given as the defaults.
 */
#include "TraceOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double Pi = 3.141592653589793;

// strtod skips leading white space but stops at trailing: both are refused.
double parseNumber(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || *end != '\0' ||
        !std::isfinite(value))
        throw std::invalid_argument(option + " expects a number, not \"" + text + "\"");
    return value;
}

// Plain decimal digits only: a sign, a space or any other character is
// refused, and so is a value above `largest` (strtoull would wrap a minus
// sign round and clamp an overflow without a word).
std::uint64_t parseCount(const std::string& option, const std::string& text, std::uint64_t largest)
{
    // Every caller passes a largest of at least 9, so largest - digit below cannot wrap.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument(option + " expects a whole number, not \"" + text + "\"");
    std::uint64_t value = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying whether value * 10 + digit would pass largest. With largest
        // 4294967295, "4294967295" passes at its last digit (429496729 against (4294967295 - 5) /
        // 10 = 429496729), while "4294967296" fails (429496729 against 429496728).
        if (value > (largest - digit) / 10)
            throw std::invalid_argument(option + " expects a whole number no larger than " +
                                        std::to_string(largest) + ", not \"" + text + "\"");
        value = value * 10 + digit;
    }
    return value;
}

// A bare file name names a file in the working folder: handed on as it
// stands, the system would look it up on its library search path instead.
// Made absolute rather than given a "./", which Windows may still search for.
std::string libraryPathFrom(const std::string& text)
{
    // Refused before the path is built, since an empty name gives no file to load.
    if (text.empty())
        throw std::invalid_argument("--library expects a path, not an empty name");
    const std::filesystem::path path = std::filesystem::u8path(text);
    // "lib/grating.so" or "/opt/grating.so" is kept as written; only a bare name like
    // "grating.dll" is changed.
    if (path.has_parent_path() || path.has_root_path())
        return text;
    // Resolved against the working folder as it is at parse time, so a later change of folder does
    // not move the library.
    return std::filesystem::absolute(path).u8string();
}

// Every comma separates two numbers: an empty item, also after a trailing
// comma, is refused.
std::vector<double> parseList(const std::string& option, const std::string& text, size_t count)
{
    // Items go through parseNumber one by one, so "1,,2" and "1,2," fail on the empty item and "
    // 1,2" on the space. The count is compared only after all items parse, so "1,2" for three
    // numbers gets the count message.
    std::vector<double> values;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        // When no comma is left, comma - start wraps to a huge length and substr takes the rest of
        // the text.
        values.push_back(parseNumber(option, text.substr(start, comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != count)
        throw std::invalid_argument(option + " expects " + std::to_string(count) +
                                    " comma-separated numbers");
    return values;
}

// Scales values in place to unit Euclidean length; false, values left as
// they are, when all are zero. Divided by the largest magnitude first, so
// that the squares neither overflow (1e200) nor sink to zero (1e-320).
bool makeUnitLength(std::vector<double>& values)
{
    // For {3, 4}: the largest is 4, giving {0.75, 1}; the squares sum to 1.5625, the norm is 1.25,
    // and the result is {0.6, 0.8}.
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    if (largest == 0.0)
        return false;
    double sumOfSquares = 0.0;
    for (double& v : values) {
        v /= largest;
        sumOfSquares += v * v;
    }
    const double norm = std::sqrt(sumOfSquares);  // at least 1: the largest is now 1
    for (double& v : values)
        v /= norm;
    return true;
}

// Each --pol first clears unpolarised, so the last --pol wins: "u" then "s" traces s light. "u"
// leaves es and ep as they were. A four-number field is scaled so that |Es|² + |Ep|² = 1:
// "1,0,1,0" gives real parts of about 0.7071 each.
void parsePolarisation(TraceOptions& options, const std::string& text)
{
    options.unpolarised = false;
    if (text == "s") {
        options.es = 1.0;
        options.ep = 0.0;
    } else if (text == "p") {
        options.es = 0.0;
        options.ep = 1.0;
    } else if (text == "u" || text == "unpolarised" || text == "unpolarized") {
        options.unpolarised = true;
    } else {
        std::vector<double> v = parseList("--pol", text, 4);
        if (!makeUnitLength(v))
            throw std::invalid_argument("--pol needs a field that is not zero");
        options.es = {v[0], v[1]};
        options.ep = {v[2], v[3]};
    }
}

}  // namespace

// options arrives by value holding the defaults and is returned changed; an option given twice
// keeps its last value, and any throw leaves the caller with no result.
TraceOptions parseTraceOptions(const std::vector<std::string>& arguments, TraceOptions options)
{
    bool fileGiven = false;
    bool anglesOrSideGiven = false;
    bool dataRootGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Advances i past the value, so the loop's own ++i reaches the next option. The value may
        // start with "-": "--phi -30" reads -30. An option given as the last word throws "needs a
        // value".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(option + " needs a value");
            return arguments[++i];
        };
        if (option == "-h" || option == "--help") {
            options.help = true;
        } else if (option == "--library") {
            options.libraryPath = libraryPathFrom(value());
        } else if (option == "--file") {
            options.gratingPath = value();
            if (options.gratingPath.empty())
                throw std::invalid_argument("--file expects a path, not an empty name");
            fileGiven = true;
        } else if (option == "--rays" || option == "-n") {
            // A count of 0 passes here and is refused only after the loop.
            options.rays = parseCount(option, value(), std::numeric_limits<size_t>::max());
        } else if (option == "--threads") {
            // 0 is accepted; the help text describes it as one thread per hardware thread.
            options.threads =
                static_cast<unsigned>(parseCount(option, value(), std::numeric_limits<unsigned>::max()));
        } else if (option == "--theta") {
            options.thetaDegrees = parseNumber(option, value());
            if (options.thetaDegrees < 0.0 || options.thetaDegrees >= 90.0)
                throw std::invalid_argument("--theta must lie in [0, 90) degrees");
            anglesOrSideGiven = true;
        } else if (option == "--phi") {
            options.phiDegrees = parseNumber(option, value());
            anglesOrSideGiven = true;
        } else if (option == "--direction") {
            // "1e300,0,1e-30" has a z that is not zero, yet it sinks to 0 once divided by 1e300,
            // so it fails the second z test.
            std::vector<double> d = parseList(option, value(), 3);
            // Checked after the scaling too: a z far below the largest
            // component sinks to 0 and would name no side.
            if (d[2] == 0.0 || !makeUnitLength(d) || d[2] == 0.0)
                throw std::invalid_argument("--direction needs a z component that is not zero, nor lost next "
                                            "to x and y in normalising");
            // Stored after normalising, so a direction from the command line is always of unit
            // length here.
            options.direction = std::array<double, 3>{d[0], d[1], d[2]};
        } else if (option == "--side") {
            const std::string& side = value();
            if (side == "below")
                options.side = Side::Below;
            else if (side == "above")
                options.side = Side::Above;
            else
                throw std::invalid_argument("--side is below or above, not \"" + side + "\"");
            anglesOrSideGiven = true;
        } else if (option == "--wavelength") {
            options.wavelengthNm = parseNumber(option, value());
            if (options.wavelengthNm <= 0.0)
                throw std::invalid_argument("--wavelength must be positive (nm)");
        } else if (option == "--pol") {
            parsePolarisation(options, value());
        } else if (option == "--n1") {
            options.n1 = parseNumber(option, value());
        } else if (option == "--n2") {
            options.n2 = parseNumber(option, value());
        } else if (option == "--x") {
            options.xMm = parseNumber(option, value());
        } else if (option == "--y") {
            options.yMm = parseNumber(option, value());
        } else if (option == "--table-basis") {
            const std::string& basis = value();
            if (basis == "sp")
                options.tablesInXY = false;
            else if (basis == "xy")
                options.tablesInXY = true;
            else
                throw std::invalid_argument("--table-basis is sp or xy, not \"" + basis + "\"");
        } else if (option == "--check") {
            options.checkSigmas = parseNumber(option, value());
            // checkSigmas has just been set, so it can be dereferenced.
            if (*options.checkSigmas <= 0.0)
                throw std::invalid_argument("--check needs a positive number of standard errors");
        } else if (option == "--entry") {
            const std::string& entry = value();
            if (entry == "bsdf")
                options.entry = HostEntry::Bsdf;
            else if (entry == "diffraction2d")
                options.entry = HostEntry::Diffraction2D;
            else if (entry == "user-surface")
                options.entry = HostEntry::UserSurface;
            else
                throw std::invalid_argument("--entry is bsdf, diffraction2d or user-surface, not \"" + entry + "\"");
        } else if (option == "--data-root") {
            options.dataRoot = value();
            dataRootGiven = true;
        } else if (option == "--seed") {
            // The seed may take the full 64-bit range, 0 included.
            options.seed = parseCount(option, value(), std::numeric_limits<std::uint64_t>::max());
        } else if (!option.empty() && option[0] != '-' && !fileGiven) {
            options.gratingPath = option;
            fileGiven = true;
        } else {
            throw std::invalid_argument("unknown argument \"" + option + "\" (see --help)");
        }
    }
    // Checked after the loop, so a default of 0 handed in is caught as well as a given one.
    if (options.rays == 0)
        throw std::invalid_argument("--rays must be at least 1");
    // A direction names the side and the angles itself: which to trace would
    // otherwise depend on the order of the options.
    if (options.direction && anglesOrSideGiven)
        throw std::invalid_argument("--direction cannot be combined with --theta, --phi or --side");
    // dataRootGiven is set even for an empty --data-root value, so this refusal depends on the
    // option being present, not on its text.
    if (dataRootGiven && options.entry != HostEntry::UserSurface)
        throw std::invalid_argument("--data-root is for --entry user-surface only");
#if !defined(_WIN32)
    // Without _WIN32 only the Interaction_V2 route exists, so the other entries are refused at
    // parse time.
    if (options.entry != HostEntry::Bsdf)
        throw std::invalid_argument(
            "--entry diffraction2d and user-surface need the Windows build of trace-rays");
#endif
    // Without a data folder of its own the DLL opens whatever file of that
    // name the host's folder holds, not the file the expectation reads.
    if (options.entry == HostEntry::UserSurface && options.dataRoot.empty())
        throw std::invalid_argument(
            "--entry user-surface needs --data-root with a folder (not an empty name), so that the file "
            "traced is the file named");
    // Those entries take micrometres: a wavelength whose micrometres are 0
    // cannot be handed to them.
    if (options.entry != HostEntry::Bsdf && options.wavelengthNm / 1000.0 == 0.0)
        throw std::invalid_argument(
            "--wavelength is too small for the lens-design entries, which take micrometres");
    // When this is reached, there is at least one ray, at most one way of naming the incidence, a
    // data folder exactly when user-surface is chosen, and a wavelength that survives conversion
    // to micrometres for the lens-design entries (1e-322 nm would give 0).
    return options;
}

// Default values come from d; the --threads default is fixed text, not read from d.
std::string usageText(const TraceOptions& d)
{
    std::ostringstream text;
    text << "trace-rays: loads the grating plug-in as the light-simulation host does and traces rays\n"
            "through one grating file, then tallies where they went.\n\n"
            "usage: trace-rays [options] [grating-file]\n\n"
            "  --file PATH          grating file (default: "
         << d.gratingPath
         << ")\n"
            "  --library PATH       plug-in library (default: "
         << d.libraryPath
         << ")\n"
            "  -n, --rays N         number of rays (default "
         << d.rays
         << ")\n"
            "  --threads N          tracing threads (default, and 0: one per hardware thread)\n"
            "  --theta DEG          polar angle of incidence, degrees in [0, 90) (default "
         << d.thetaDegrees
         << ")\n"
            "  --phi DEG            azimuth of incidence, degrees (default "
         << d.phiDegrees
         << ")\n"
            "  --side below|above   half space the light comes from (default below: it travels toward +z)\n"
            "  --direction X,Y,Z    incident direction instead of angles and side (not together\n"
            "                       with --theta, --phi or --side)\n"
            "  --wavelength NM      vacuum wavelength in nm (default "
         << d.wavelengthNm
         << ")\n"
            "  --pol s|p|u|ESr,ESi,EPr,EPi\n"
            "                       polarisation: s, p, unpolarised (random linear per ray) or a\n"
            "                       complex S/P pair (normalised); default s\n"
            "  --n1 N, --n2 N       index of the incident medium and of the other side\n"
            "                       (default: the file's indices for that side)\n"
            "  --x MM, --y MM       hit point on the surface in mm (default 0, 0)\n"
            "  --seed N             seed for the random polarisations of unpolarised light\n"
            "  --table-basis sp|xy  basis the loaded tables are held in, for the expected column\n"
            "                       (default: as the file's polarization_interpolation_basis gives it)\n"
            "  --check SIGMAS       fail (exit 3) when a share differs from the tables' expectation by\n"
            "                       a signed likelihood-ratio deviation beyond SIGMAS (for many rays, its\n"
            "                       standard errors), or rays go where none are expected;\n"
            "                       exit 4 when trace-rays cannot predict the shares (position data,\n"
            "                       a theta grid per wavelength, a setting given as a matrix object,\n"
            "                       a wave number 2 pi n / wavelength outside 1e-150 to 1e150 per metre,\n"
            "                       orders carrying a total power outside 1e-150 to 1e150 but not 0,\n"
            "                       --pol u on a lossy side whose orders carry above 1e7 of the\n"
            "                       incident power for some polarisation,\n"
            "                       orders whose directions are too close to tell apart)\n"
            "  --entry bsdf|diffraction2d|user-surface\n"
            "                       entry point the rays go through (default bsdf, Interaction_V2);\n"
            "                       Windows build: diffraction2d is UserDiffraction2D in stochastic mode,\n"
            "                       user-surface is UserDefinedSurface5 request 5 on a plane for each\n"
            "                       order, one chosen per ray by the power it carries\n"
            "  --data-root DIR      user-surface only, and needed there: first set DIR as the host's data\n"
            "                       folder (registry HKCU\\SOFTWARE\\Taldo TaldoRoot) and copy the file to\n"
            "                       DIR\\DLL\\Surfaces (unless a file of the same bytes is there already,\n"
            "                       which is used as it is)\n"
            "  -h, --help           this text\n\n"
            "exit status: 0 done (and the check passed), 1 the library failed to load or trace, or\n"
            "standard output could not be written, 2 usage error, 3 the check failed, 4 the check is\n"
            "not possible for this file and ray\n";
    return text.str();
}

// A --direction value is returned as stored. Otherwise theta 30, phi 0 and side below give (0.5,
// 0, 0.8660), and side above flips only z, to -0.8660.
std::array<double, 3> incidentDirection(const TraceOptions& options)
{
    if (options.direction)
        return *options.direction;
    // The azimuth is reduced to one turn before it is taken into radians
    // (fmod is exact): a huge angle times Pi would overflow.
    const double theta = options.thetaDegrees * Pi / 180.0;
    // fmod keeps the sign: 450 becomes 90, and -30 stays -30.
    const double phi = std::fmod(options.phiDegrees, 360.0) * Pi / 180.0;
    const double zSign = options.side == Side::Below ? 1.0 : -1.0;
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), zSign * std::cos(theta)};
}

// The side follows the sign of z, so a --direction with negative z is Above; parseTraceOptions
// refuses a z of 0 and a theta of 90 or more, which keeps z away from 0 for parsed options.
Side incidentSide(const TraceOptions& options)
{
    return incidentDirection(options)[2] > 0.0 ? Side::Below : Side::Above;
}
