/*
 * Turns a ray tally into a printed table of outcomes and a list of disagreements with the shares
 * the grating tables predict. reportOutcomes builds one Row per tallied outcome. It pairs each
 * leaving outcome with the first expected order of the same family and direction that is not yet
 * taken, then adds rows for expected orders no ray took and for an expected loss no ray showed.
 * The rows are sorted and formatted by formatRow. Only when the expectation is known is each row
 * also checked by disagreement, which uses shareDeviation against the sigma limit. A legend for
 * the columns closes the table.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "ShareDeviation.h"

namespace {

constexpr double Pi = 3.141592653589793;
// Two directions closer than this per component are the same order.
constexpr double SameDirection = 1e-6;

// One line of the table: rays, energy and direction come from the tally, order and expected from
// the matched expected order, so a row for an expected order no ray took has only the latter.
struct Row {
    int code = 0;  // 0 also for an expected order that no ray took
    bool reflected = false;
    std::optional<std::pair<int, int>> order;
    std::uint64_t rays = 0;
    double energy = 0.0;
    std::array<double, 3> direction{0.0, 0.0, 0.0};
    std::optional<double> expected;
    bool leaves = true;  // false for the "no ray leaves" row
};

// Compares component by component, not by distance: a difference of exactly SameDirection still
// matches, and one component off by more fails the whole direction.
bool sameDirection(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(a[k] - b[k]) > SameDirection)
            return false;
    return true;
}

// The patterns used here give numbers far shorter than the 64-byte buffer, and snprintf truncates
// rather than writing past it.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The code column stays blank for rows no ray took, the direction and angles for the no-ray-leaves
// row, and the energy wherever the mean would divide by zero rays; the deviation is filled only
// for an expected share strictly between 0 and 1, the range shareDeviation takes.
std::string formatRow(const Row& row, std::uint64_t totalRays)
{
    char line[256];
    const double share = static_cast<double>(row.rays) / static_cast<double>(totalRays);
    std::string code;
    if (row.rays > 0)
        code = (row.code > 0 ? "+" : "") + std::to_string(row.code);
    const char* family = !row.leaves ? "none" : row.reflected ? "reflected" : "transmitted";
    std::string order =
        row.order ? "(" + std::to_string(row.order->first) + ", " + std::to_string(row.order->second) + ")"
                  : "";
    std::string expected = row.expected ? format("%8.5f", *row.expected) : "";
    std::string deviation;
    if (row.expected && *row.expected > 0.0 && *row.expected < 1.0)
        deviation = format("%+6.1f", shareDeviation(row.rays, totalRays, *row.expected));
    std::string direction, angles, energy;
    if (row.leaves) {
        direction = "(" + format("%+.4f", row.direction[0]) + ", " + format("%+.4f", row.direction[1]) +
                    ", " + format("%+.4f", row.direction[2]) + ")";
        // The angle is taken from |z|, so it is measured from the normal on either side, and the
        // clamp keeps acos defined when an averaged |z| rounds above 1; z = -0.8660 gives 30.00.
        const double theta = std::acos(std::min(std::fabs(row.direction[2]), 1.0)) * 180.0 / Pi;
        // atan2 gives degrees in (-180, 180]: a direction (0, -1, 0) shows -90.00.
        const double phi = std::atan2(row.direction[1], row.direction[0]) * 180.0 / Pi;
        angles = format("%6.2f", theta) + " " + format("%7.2f", phi);
    }
    if (row.rays > 0)
        energy = format("%.4f", row.energy / static_cast<double>(row.rays));
    std::snprintf(line, sizeof line, "%5s  %-11s %-9s %10llu  %8.5f  %8s  %6s  %-28s %14s  %s\n",
                  code.c_str(), family, order.c_str(), static_cast<unsigned long long>(row.rays), share,
                  expected.c_str(), deviation.c_str(), direction.c_str(), angles.c_str(), energy.c_str());
    return line;
}

// Why a row disagrees with its expectation, or nothing.
std::string disagreement(const Row& row, std::uint64_t totalRays, double sigmas)
{
    const double share = static_cast<double>(row.rays) / static_cast<double>(totalRays);
    const std::string what = !row.leaves ? std::string("no ray leaves")
                                         : std::string(row.reflected ? "reflected" : "transmitted") +
                                               " direction (" + format("%+.4f", row.direction[0]) + ", " +
                                               format("%+.4f", row.direction[1]) + ", " +
                                               format("%+.4f", row.direction[2]) + ")";
    // An outcome the tables do not list is a disagreement as soon as one ray took it.
    if (!row.expected)
        return row.rays > 0 ? what + ": " + std::to_string(row.rays) + " rays where the tables expect none"
                            : "";
    const double expected = *row.expected;
    if (expected <= 0.0 || expected >= 1.0) {
        // Certain outcomes: a share of exactly 0 or 1 (within rounding).
        return std::fabs(share - expected) > 1e-9
                   ? what + ": share " + format("%.5f", share) + ", expected " + format("%.5f", expected)
                   : "";
    }
    // With expected 0.5 and 60 of 100 rays, q is 0.6, the divergence about 0.0201, and the
    // deviation sqrt(200 × 0.0201) ≈ +2.0. So --check 2 flags it (2.007 > 2), and --check 2.5 does
    // not.
    const double deviation = shareDeviation(row.rays, totalRays, expected);
    return std::fabs(deviation) > sigmas
               ? what + ": share " + format("%.5f", share) + ", expected " + format("%.5f", expected) +
                     " (likelihood-ratio deviation " + format("%+.1f", deviation) + ")"
               : "";
}

// How the expectation read the tables between their nodes.
std::string interpolationText(const ExpectedOutcome& expected)
{
    if (expected.nearestAngleNodes && expected.nearestWavelengthNode)
        return "nearest node\nalong every axis";
    if (expected.nearestAngleNodes)
        return "nearest node\nalong the angle axes";
    if (expected.nearestWavelengthNode)
        return "nearest node\nalong the wavelength axis";
    return "multilinear\ninterpolation";
}

// An order's share, where the expectation has one: the orders of an
// unknown outcome stay listed with their raw powers, which are no shares.
std::optional<double> predictedShare(const ExpectedOutcome& expected, const ExpectedOrder& order)
{
    if (!expected.known())
        return std::nullopt;
    return order.share;
}

}  // namespace

// matched lets each expected order pair with at most one tallied row: a second tallied outcome
// within SameDirection of the same order gets no expectation, and disagreement then reports its
// rays as unexpected.
OutcomeReport reportOutcomes(const RayTally& tally, const ExpectedOutcome& expected, double sigmas,
                             bool orderCodes)
{
    std::vector<Row> rows;
    std::vector<bool> matched(expected.orders.size(), false);
    for (const auto& [key, count] : tally.outcomes()) {
        Row row;
        row.code = key.code;
        row.rays = count.rays;
        row.energy = count.energy;
        // Code 0 marks rays that left no outgoing ray, negative codes reflected and positive
        // transmitted ones, as the legend at the end states.
        row.leaves = key.code != 0;
        row.reflected = key.code < 0;
        // The tally holds summed directions; dividing by the ray count gives the mean direction
        // the matching compares.
        for (int k = 0; k < 3; ++k)
            row.direction[k] = count.direction[k] / static_cast<double>(count.rays);
        if (!row.leaves) {
            if (expected.known())
                row.expected = expected.lostShare;
        } else {
            for (size_t i = 0; i < expected.orders.size(); ++i) {
                const ExpectedOrder& order = expected.orders[i];
                if (!matched[i] && order.reflected == row.reflected &&
                    sameDirection(order.direction, row.direction)) {
                    matched[i] = true;
                    row.order = std::make_pair(order.n, order.m);
                    row.expected = predictedShare(expected, order);
                    break;
                }
            }
        }
        rows.push_back(row);
    }
    // An expected order nothing matched still gets a row with zero rays, so an order the plug-in
    // never produced shows in the table and, with a share above zero, may fail the check.
    for (size_t i = 0; i < expected.orders.size(); ++i) {
        if (matched[i])
            continue;
        const ExpectedOrder& order = expected.orders[i];
        Row row;
        row.reflected = order.reflected;
        row.order = std::make_pair(order.n, order.m);
        row.direction = order.direction;
        row.expected = predictedShare(expected, order);
        rows.push_back(row);
    }
    // The expected loss gets a zero-ray row only when it is above 0 and no tallied code-0 row
    // already carries it, so there is never more than one no-ray-leaves row.
    if (expected.known() && expected.lostShare > 0.0 &&
        std::none_of(rows.begin(), rows.end(), [](const Row& r) { return !r.leaves; })) {
        Row row;
        row.leaves = false;
        row.expected = expected.lostShare;
        rows.push_back(row);
    }
    // Reflected orders, then transmitted ones, each by order; no ray last.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        auto rank = [](const Row& r) { return !r.leaves ? 2 : r.reflected ? 0 : 1; };
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (a.order && b.order)
            return *a.order < *b.order;
        return a.order.has_value() && !b.order.has_value();
    });

    OutcomeReport report;
    std::string& table = report.table;
    char header[256];
    std::snprintf(header, sizeof header, "%5s  %-11s %-9s %10s  %8s  %8s  %6s  %-28s %14s  %s\n", "code",
                  "family", "order", "rays", "share", "expected", "dev", "direction (x, y, z)",
                  "theta    phi", "energy");
    table += header;
    for (const Row& row : rows) {
        // Every share, also on the zero-ray rows, is taken over the tally's total ray count.
        table += formatRow(row, tally.rays());
        // An unknown expectation lists raw powers, not shares, so it is never checked.
        if (expected.known()) {
            std::string problem = disagreement(row, tally.rays(), sigmas);
            if (!problem.empty())
                report.disagreements.push_back(std::move(problem));
        }
    }
    table += "\ncode: negative reflected, positive transmitted, 0 no ray leaves; ";
    // The legend's code text depends on whether the entry point reports order codes at all.
    table += orderCodes ? "1 the Fresnel fallback, or the\n(0, 0) order on a side whose orvik block sets "
                          "specular_R / specular_T (else 6), 6 any other order.\n"
                        : "this entry point tells no order\ncode, so every order shows 1. ";
    table += "energy: mean outgoing energy of a ray (incident 1).\n";
    if (expected.known())
        table += std::string("expected: share of rays the tables give for this incidence (") +
                 (expected.tablesInXY ? "X/Y" : "S/P") + " Jones blocks, " + interpolationText(expected) +
                 "); dev: signed likelihood-ratio\ndeviation of the share, for many rays in standard errors.\n";
    else
        table += "expected: not available, " + expected.unknownReason + ".\n";
    return report;
}
