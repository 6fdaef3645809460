#include "testcycle/TickActions.h"

#include "base/Panel.h"
#include "tracer/Station.h"

#include <limits>

StepRefs::StepRefs(CycleContext& c)
    : cycle(c),
      station(c.station),
      panel(c.station.panel),
      info(c.station.header.Info),
      operatorState(c.station.operatorState) {}

TickActions Joined(std::initializer_list<TickActions> parts) {
    TickActions all;
    for (const TickActions& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

float& ElementAt(std::vector<float>& values, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(values.size())) {
        throw TickError(kSubscriptOutOfRange);
    }
    return values[static_cast<std::size_t>(index)];
}

std::int16_t Add16(std::int16_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum < std::numeric_limits<std::int16_t>::min() ||
        sum > std::numeric_limits<std::int16_t>::max()) {
        throw TickError(kOverflow);
    }
    return static_cast<std::int16_t>(sum);
}

