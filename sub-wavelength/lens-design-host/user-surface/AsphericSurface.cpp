#include "user-surface/AsphericSurface.h"

#include <algorithm>
#include <string>

#include "cache/HostLog.h"
#include "geometry/Geometry.h"

namespace quelbrant {

namespace {

// The intersection leaves a unit direction within 1e-10 mm of the surface
// (its last step, at most 1e-10 mm, times the sideways share of the slope);
// the rest is room for rounding.
constexpr double onSurfaceTolerance = 1e-9;
// The normal is divided by its own length: a few ulps off unit length.
constexpr double unitNormalTolerance = 1e-12;

}  // namespace

EvenAsphere::EvenAsphere(double curvature, double conic, const std::vector<double>& params)
    : EvenAsphere(curvature, conic, params.data(), params.size())
{
}

EvenAsphere::EvenAsphere(double curvature, double conic, const double* params, std::size_t count)
    : c(curvature), k(conic)
{
    for (int j = 0; j < SurfaceParam::AsphereCount; ++j) {
        const std::size_t index = static_cast<std::size_t>(SurfaceParam::FirstAsphere + j);
        a[j] = index < count ? params[index] : 0.0;
        if (a[j] != 0.0)
            highest = j;
    }
}

double calculateSag(double x, double y, double c, double k, const std::vector<double>& params)
{
    double z = 0.0;
    if (!EvenAsphere(c, k, params).sag(x, y, z))
        throw logHostFailureDebug(L"Cannot calculate sag");
    return z;
}

Vector3 surfaceNormal(double x, double y, const EvenAsphere& shape)
{
    const double r2 = x * x + y * y;
    if (r2 == 0.0)
        return {0.0, 0.0, -1.0};
    const double c = shape.c;
    const double k = shape.k;
    const double q = 1.0 - (1.0 + k) * c * c * r2;
    if (q < 0.0)
        throw logHostFailureDebug(L"Ray missed.");
    const double s = std::sqrt(q);
    // dz/dr divided by r: the polynomial's derivative sum 2(j+1) A_j r^(2j),
    // and the conic's c (2 + (1 + k) c^2 r^2 / ((1 + s) s)) / (1 + s).
    double polynomial = 0.0;
    for (int j = shape.highest; j >= 0; --j)
        polynomial = 2.0 * (j + 1) * shape.a[j] + r2 * polynomial;
    const double g = polynomial + (c / (1.0 + s)) * (2.0 + (1.0 + k) * c * c * r2 / ((1.0 + s) * s));
    const double sx = g * x;
    const double sy = g * y;
    // On the rim itself (s = 0) the slope is infinite: no normal to refract at.
    if (!std::isfinite(sx) || !std::isfinite(sy))
        throw logHostFailureDebug(L"Ray missed.");
    const double length = std::sqrt(1.0 + sx * sx + sy * sy);
    return {sx / length, sy / length, -1.0 / length};
}

bool liesOnSurface(const Vector3& point, const Vector3& normal, const EvenAsphere& shape)
{
    // A normal whose slope's square overflowed is (0, 0, -0): it measures
    // every miss as no distance at all.
    const double normalSquared = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
    if (!(std::fabs(normalSquared - 1.0) <= unitNormalTolerance) || !allFinite(point))
        return false;
    double z = 0.0;
    if (!shape.sag(point[0], point[1], z))
        return false;
    // The sag's miss times the normal's z cosine is the distance to first
    // order: on a steep surface the sag misses by far more than the point.
    const double distance = std::fabs(z - point[2]) * std::fabs(normal[2]);
    const double scale = std::max({1.0, std::fabs(point[0]), std::fabs(point[1]), std::fabs(point[2])});
    return distance <= onSurfaceTolerance * scale;
}

}  // namespace quelbrant
