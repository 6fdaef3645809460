#include "faults/Afterwards.h"

#include "support/SimStation.h"
#include "tracer/Identify.h"

#include <gtest/gtest.h>

void ExpectUsableAfterwards(SimStation& sim, const std::string& label) {
    if (!sim.cradle.plugged()) sim.cradle.setPlugged(true);
    IdentifyTracer(sim.station);

    const std::string result = sim.panel.text(TextBox::Result);
    EXPECT_TRUE(result == "SUCCESS" || result == "FAIL") << label << ": Identify gave '" << result
                                                         << "'";
    EXPECT_TRUE(sim.panel.isEnabled(Button::IdentifyTracer)) << label;
    EXPECT_TRUE(sim.panel.isEnabled(Button::TestTracer)) << label;
    EXPECT_TRUE(sim.panel.isEnabled(Button::Exit)) << label;
    EXPECT_FALSE(sim.panel.busy) << label;
    EXPECT_FALSE(sim.panel.timerEnabled()) << label;
}
