#pragma once

#include "control/Controller.h"

struct Station;

// What tests see inside a controller: the station its operations share.
class ControllerProbe {
public:
    explicit ControllerProbe(Controller& controller) : controller_(controller) {}

    Station& station() { return controller_.station(); }

private:
    Controller& controller_;
};
