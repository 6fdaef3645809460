#pragma once

// The transfer a firmware load's progress belongs to: the blocks written to the tracer, or the
// image read back from it to verify it.
enum class TransferPhase { Writing, Verifying };
