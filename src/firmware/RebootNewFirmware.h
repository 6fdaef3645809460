#pragma once

struct Station;

// Tells the tracer to start its new firmware, sending the number of acknowledged blocks, and
// waits for its "RESET". Tried twice, 2 s apart. When acknowledged: a message box, the tracer is
// taken out of load mode and BlocksLoaded is set back to 0 (which is how the caller learns it);
// otherwise a message box says the load may have failed and BlocksLoaded keeps its value.
void RebootNewFirmware(Station& station);
