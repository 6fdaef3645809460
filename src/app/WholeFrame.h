#pragma once

class QAbstractScrollArea;

// Keeps the frame of a text box or list whole at fractional scale factors (1.25, 1.5).
// The box's viewport is a child widget inside the frame; at such factors its rectangle is
// rounded outwards onto the screen's pixels and its background covered the frame's bottom
// and right lines. The box then paints the base colour behind its own frame instead, and the
// viewport draws only its contents over it.
void KeepFrameWhole(QAbstractScrollArea* box);
