#include "user-surface/RaySurfaceIntersection.h"

#include <algorithm>
#include <cmath>

#include "cache/HostLog.h"
#include "geometry/Geometry.h"

namespace quelbrant {

namespace {

constexpr double convergedStep = 1e-10;
constexpr int maxStepsBeforeGivingUp = 1000;
// The steps add up along the ray with the rounding of a few ulps each.
constexpr double onRayTolerance = 1e-9;

}  // namespace

SurfaceIntersection intersectSurface(const Vector3& start, const Vector3& direction, const EvenAsphere& shape)
{
    // A ray along the vertex plane never gets a finite step, and a NaN step
    // would end the loop as if it had converged: both are misses here, found
    // before the host's records are touched.
    const double dz = direction[2];
    if (dz == 0.0 || !allFinite(direction) || !allFinite(start))
        throw logHostFailureDebug(L"Ray missed.");
    SurfaceIntersection hit{start, 0.0, 0};
    Vector3& p = hit.position;
    double t = 100.0;
    while (std::fabs(t) > convergedStep) {
        double h = 0.0;
        if (!shape.sag(p[0], p[1], h))
            throw logHostFailureDebug(L"Cannot calculate sag");
        t = (h - p[2]) / dz;
        for (int i = 0; i < 3; ++i)
            p[i] += direction[i] * t;
        hit.path += t;
        if (!std::isfinite(t) || !allFinite(p) || !std::isfinite(hit.path))
            throw logHostFailureDebug(L"Ray missed.");
        if (hit.steps > maxStepsBeforeGivingUp)
            throw logHostFailureDebug(L"Cannot converge when finding ray-surface interception.");
        ++hit.steps;
    }
    return hit;
}

bool liesOnRay(const Vector3& point, const Vector3& start, const Vector3& direction, double path)
{
    double scale = 1.0;
    for (int i = 0; i < 3; ++i)
        scale = std::max({scale, std::fabs(point[i]), std::fabs(start[i])});
    // Divided by the scale before squaring: a start 1e170 away must not
    // overflow the sum.
    double squared = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double miss = (point[i] - (start[i] + path * direction[i])) / scale;
        squared += miss * miss;
    }
    return std::sqrt(squared) <= onRayTolerance;
}

}  // namespace quelbrant
