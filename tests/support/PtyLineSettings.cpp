#include "support/PtyLineSettings.h"

// The kernel's termios2 carries the real speed; it cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool ReadPtyLineSettings(int masterFd, PtyLineSettings& settings) {
    struct termios2 t {};
    if (::ioctl(masterFd, TCGETS2, &t) != 0) return false;
    settings.speed = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    settings.parity = (t.c_cflag & PARENB) != 0;
    settings.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    settings.hardwareFlow = (t.c_cflag & CRTSCTS) != 0;
    settings.softwareFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
    return true;
}
