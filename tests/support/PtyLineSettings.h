#pragma once

// The line settings of a pseudo-terminal as the port driver left them, read from its master.
struct PtyLineSettings {
    unsigned speed = 0;  // baud, also for speeds without a standard code
    int dataBits = 0;
    bool parity = false;
    bool twoStopBits = false;
    bool hardwareFlow = false;
    bool softwareFlow = false;
};

bool ReadPtyLineSettings(int masterFd, PtyLineSettings& settings);
