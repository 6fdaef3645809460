#include "tracer/EnableButtons.h"

#include "base/Panel.h"

void EnableButtons(Panel& panel, bool enable) {
    if (enable) {
        panel.setEnabled(Button::Exit, true);
        panel.setEnabled(Button::TestTracer, true);
        panel.setEnabled(Button::IdentifyTracer, true);
        return;
    }
    panel.setEnabled(Button::TestTracer, false);
    panel.setEnabled(Button::IdentifyTracer, false);
    panel.setEnabled(Button::RestoreComm, false);
    panel.setEnabled(Button::UpgradeFirmware, false);
    panel.setEnabled(Button::RefreshUSB, false);
    panel.setEnabled(Button::Exit, false);
}
