// What the larger series' search loops share: the correction of a code
// from the excess of a reading over the acceptance band.
#pragma once

// The code step for an excess e (V) at a resolution (V per code step): n :=
// the whole resolution steps in |e|; half of n (integer halving) when n > 1,
// else 1; negative for e > 0, positive otherwise.
int cali_correction_step(double excess, double resolution);

// The resolution of the larger series' zeroing loops, V per code step.
constexpr double CALI_TOVAN_RESOLUTION = 0.0001;
