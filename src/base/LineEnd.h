#pragma once

// CR LF: ends and joins the lines of the texts the window shows and of the error log.
inline constexpr char kCrLf[] = "\r\n";
