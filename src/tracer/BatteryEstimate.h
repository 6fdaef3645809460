#pragma once

struct Station;

// Remaining battery in percent, 0..100, from the hours since the battery was installed and the
// tracer's activity counter. A battery capacity of 0 leaves nothing to draw from and gives 0;
// a result that is not a number also gives 0.
float EstimateBattery(Station& station);
