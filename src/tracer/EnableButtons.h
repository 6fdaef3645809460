#pragma once

class Panel;

// Locks or unlocks the buttons as a group. True enables Exit, Test Tracer and Identify Tracer
// only; False disables Test Tracer, Identify Tracer, Restore Comm, Upgrade Firmware, Refresh USB
// and Exit.
void EnableButtons(Panel& panel, bool enable);
