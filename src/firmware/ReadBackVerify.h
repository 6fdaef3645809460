#pragma once

struct Station;
struct FirmwareImport;

// Reads the whole uploaded image back from the tracer in one answer (a second try after 1 s when
// the first failed) and compares it with the image. The bytes count whenever enough of them
// arrived, even when the answer failed its checksum test. True when every byte matches. The
// progress indicator follows the answer's bytes as they arrive, with the time left.
bool VerifyFirmware(Station& station, const FirmwareImport& image);
