#pragma once

class QWidget;

// What a screen reader is told beyond the widgets' own: the program's windows are frames (a plain
// top-level widget would be reported as a filler), and a new verdict is announced.
void AnnounceWindowsAsFrames();

// Announces `text` as the new content of `box` (the result box's verdict), politely interrupting
// what the reader says: Qt's announcement where this Qt has it, else an alert on the box, whose
// name and text the reader then speaks.
void Announce(QWidget* box, const char* text);
