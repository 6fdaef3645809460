#pragma once

class Clock;

// The program's only way to wait: returns when at least `seconds` (at most 10) have passed on the
// clock, letting pending events run meanwhile. A jump of the clock by more than 10 s starts the
// wait over, so a single wait never exceeds 10 s plus what had already been waited. A cancelled
// clock ends the wait at once.
void Delay(Clock& clock, float seconds);
