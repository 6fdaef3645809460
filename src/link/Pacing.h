#pragma once

// How a read decides that the answer is over.
//  Standard: the line has to stay quiet after the last chunk (0.03 s, then the extra wait).
//  Fast: the read ends as soon as the answer it expects is complete after the echo; the frames
//        and every pause between them stay the same. A failed transaction switches the rest of
//        the operation back to Standard.
enum class Pacing { Standard, Fast };
