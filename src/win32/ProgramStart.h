#pragma once

// What a window program does first: per-monitor DPI awareness (where the manifest did not set
// it) and the common controls of the visual styles.
void PrepareWindowProgram();
