#pragma once

// How far a tallied share lies from the share the tables expect, as a test
// statistic whose tail trace-rays' --check can trust for any ray count.

#include <cstdint>

// The signed likelihood-ratio deviation of k rays out of `rays` from the
// expected share p in (0, 1): sign(k / rays - p) sqrt(2 rays KL(k / rays || p)),
// KL the binomial Kullback-Leibler divergence. By Chernoff's bound a
// deviation beyond z has a probability of at most exp(-z^2 / 2) per side,
// also where rays p is far below 1 and one ray is many standard errors
// away; for many rays it is the deviation in binomial standard errors.
double shareDeviation(std::uint64_t k, std::uint64_t rays, double p);
