#include "tracer/EnableButtons.h"

#include "base/Panel.h"

void EnableButtons(Panel& panel, bool enable) {
    if (enable) {
        panel.setEnabled(Button::Close, true);
        panel.setEnabled(Button::Test, true);
        panel.setEnabled(Button::Stop, true);
        return;
    }
    panel.setEnabled(Button::Test, false);
    panel.setEnabled(Button::Stop, false);
    panel.setEnabled(Button::RestoreComm, false);
    panel.setEnabled(Button::UpgradeFirmware, false);
    panel.setEnabled(Button::USBRefresh, false);
    panel.setEnabled(Button::Close, false);
}
