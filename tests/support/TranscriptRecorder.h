#pragma once

#include "link/RecordingDriver.h"

#include <string>
#include <vector>

class VirtualClock;

// A RecordingDriver that keeps one line of text per call, for the wire transcripts: the virtual
// time, the call, its arguments (bytes written in hexadecimal), the status and what the call
// gave back (bytes read in hexadecimal). Handles are named h1, h2, ... (h0 is the null handle).
class TranscriptRecorder : public RecordingDriver {
public:
    TranscriptRecorder(FtdiDriver& inner, VirtualClock& clock);

    const std::vector<std::string>& lines() const { return lines_; }
    // Every line followed by a line feed.
    std::string text() const;
    // Adds a line of its own, such as the name of the step that follows ("# identify").
    void note(const std::string& text) { lines_.push_back("# " + text); }

private:
    std::vector<std::string> lines_;
};

// The transcript's line for one call: "<time> <call> <arguments> -> <status>[ <results>]".
std::string TranscriptLine(const TraceEntry& entry);
