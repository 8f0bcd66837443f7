#include "ShareDeviation.h"

#include <cmath>

namespace {

// q ln(q / p), 0 for q = 0; the logarithm by log1p, which keeps its small
// values where q is close to p.
double klTerm(double q, double p)
{
    return q > 0.0 ? q * std::log1p((q - p) / p) : 0.0;
}

}  // namespace

double shareDeviation(std::uint64_t k, std::uint64_t rays, double p)
{
    const double n = static_cast<double>(rays);
    const double q = static_cast<double>(k) / n;
    const double divergence = klTerm(q, p) + klTerm(static_cast<double>(rays - k) / n, 1.0 - p);
    // Rounding may leave a tiny negative divergence where q is p.
    const double z = std::sqrt(2.0 * n * std::fmax(divergence, 0.0));
    return q < p ? -z : z;
}
