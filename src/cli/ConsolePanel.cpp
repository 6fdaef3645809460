#include "cli/ConsolePanel.h"

#include "base/TimeLeft.h"
#include "cli/TerminalText.h"
#include "firmware/BlockUpload.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <istream>
#include <sstream>
#include <vector>

namespace {

// The lines of a text, broken at CR LF and LF (the operations' line ends); a lone CR is part of
// its line, shown escaped, so that it cannot write over the line on a terminal.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool EndsWithLineBreak(const std::string& text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// The lines of the status box that someone who read the earlier text has not seen yet: what
// was appended (with the last old line again when the appended text continued it), what was put
// in front (with the first old line again when the new text ran into it), or the whole text when
// it was replaced.
std::vector<std::string> NewStatusLines(const std::string& before, const std::string& after) {
    if (before.empty()) return SplitLines(after);
    if (StartsWith(after, before)) {
        const std::vector<std::string> old = SplitLines(before);
        const std::vector<std::string> all = SplitLines(after);
        std::size_t keep = std::min(old.size(), all.size());
        if (keep > 0 && all[keep - 1] != old[keep - 1]) --keep;
        return std::vector<std::string>(all.begin() + static_cast<long>(keep), all.end());
    }
    if (EndsWith(after, before)) {
        const std::string front = after.substr(0, after.size() - before.size());
        if (EndsWithLineBreak(front)) return SplitLines(front);
        const std::vector<std::string> all = SplitLines(after);
        const std::size_t shown = std::min(SplitLines(front).size(), all.size());
        return std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(shown));
    }
    return SplitLines(after);
}

// A message box text as lines of the terminal: each line break one new line, none at the end,
// control characters escaped.
std::string PlainLines(const std::string& text) {
    std::string plain;
    const std::vector<std::string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) plain += '\n';
        plain += TerminalText(lines[i]);
    }
    return plain;
}

// A status line for the in-place line of a terminal: tabs become two blanks, so that its width
// on the screen is its length.
std::string WithoutTabs(const std::string& text) {
    std::string plain;
    for (const char c : text) {
        if (c == '\t') {
            plain += "  ";
        } else {
            plain += c;
        }
    }
    return plain;
}

std::string Trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

const char* IconName(MsgIcon icon) { return icon == MsgIcon::Critical ? "critical" : "none"; }

const char* AnswerName(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Yes: return "Yes";
        case MsgAnswer::No: return "No";
        case MsgAnswer::Ok: break;
    }
    return "OK";
}

std::string Json(const nlohmann::ordered_json& j) {
    // Texts are UTF-8; anything that is not is replaced rather than ending the run.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

ConsolePanel::ConsolePanel(std::ostream& out, std::istream& in, Options options)
    : out_(out), in_(in), options_(std::move(options)) {}

std::string ConsolePanel::text(TextBox box) const {
    auto it = texts_.find(box);
    return it == texts_.end() ? std::string() : it->second;
}

bool ConsolePanel::isEnabled(Button button) const {
    auto it = enabled_.find(button);
    return it != enabled_.end() && it->second;
}

void ConsolePanel::setText(TextBox box, const std::string& text) {
    const std::string before = this->text(box);
    texts_[box] = text;
    if (text == before) return;
    switch (box) {
        case TextBox::Status:
            printStatusChange(before, text);
            break;
        case TextBox::SN:
            // Scripts follow the box through every change; people are not shown it emptied.
            if (options_.format == Format::Json) {
                out_ << Json({{"event", "serial"}, {"text", text}}) << '\n';
            } else if (!text.empty()) {
                wipeProgressLine();
                out_ << "Tracer: " << TerminalText(text, true) << '\n';
                redrawProgressLine();
            }
            break;
        case TextBox::Result:
            break;  // shown once at the end
    }
    out_.flush();
}

void ConsolePanel::printStatusChange(const std::string& before, const std::string& after) {
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "status"}, {"text", after}}) << '\n';
        return;
    }
    const std::vector<std::string> lines = NewStatusLines(before, after);
    if (lines.empty()) return;
    wipeProgressLine();
    for (const auto& line : lines) {
        // On a terminal the blocks' lines take the place of the progress line, one after another.
        if (options_.progressOnOneLine && StartsWith(line, kBlockLoadedText)) {
            blockLine_ = TerminalText(WithoutTabs(line));
            continue;
        }
        keepBlockLine();
        out_ << TerminalText(line) << '\n';
    }
    redrawProgressLine();
}

void ConsolePanel::keepBlockLine() {
    if (blockLine_.empty()) return;
    wipeProgressLine();
    out_ << blockLine_ << '\n';
    blockLine_.clear();
}

MsgAnswer ConsolePanel::ask(const std::string& question) {
    if (options_.answer == Answer::Yes) return MsgAnswer::Yes;
    if (options_.answer == Answer::No || !options_.interactive) return MsgAnswer::No;
    std::ostream& prompt = options_.prompt ? *options_.prompt : out_;
    for (;;) {
        prompt << question << " [y/n] " << std::flush;
        if (options_.awaitInput && !options_.awaitInput()) {
            prompt << '\n' << std::flush;
            if (onInterrupt_) onInterrupt_();
            return MsgAnswer::No;
        }
        std::string line;
        if (!std::getline(in_, line)) return MsgAnswer::No;
        const std::string reply = Trimmed(line);
        if (reply == "y" || reply == "Y" || reply == "yes" || reply == "Yes") return MsgAnswer::Yes;
        if (reply == "n" || reply == "N" || reply == "no" || reply == "No") return MsgAnswer::No;
    }
}

MsgAnswer ConsolePanel::showMessage(const std::string& text, const std::string& title,
                                    MsgIcon icon, MsgButtons buttons) {
    wipeProgressLine();
    const std::string shown = '[' + TerminalText(title) + "] " + PlainLines(text);
    MsgAnswer answer = MsgAnswer::Ok;
    if (buttons == MsgButtons::YesNo) {
        if (options_.format == Format::Text) {
            out_ << shown << '\n' << std::flush;
            answer = ask(TerminalText(title));
        } else {
            // The question goes beside the events, so that the event stream stays whole.
            answer = ask(shown);
        }
    }
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "message"},
                      {"title", title},
                      {"text", text},
                      {"icon", IconName(icon)},
                      {"answer", AnswerName(answer)}})
             << '\n';
    } else if (buttons == MsgButtons::YesNo) {
        out_ << "  -> " << AnswerName(answer) << '\n';
    } else {
        out_ << shown << '\n';
    }
    redrawProgressLine();
    out_.flush();
    return answer;
}

std::optional<std::string> ConsolePanel::chooseFile(const FileDialogRequest&) {
    return options_.file;
}

void ConsolePanel::showProgress(TransferPhase /*phase*/, long done, long total,
                                std::optional<long> secondsLeft) {
    if (options_.format == Format::Json) {
        if (total > 0) {
            nlohmann::ordered_json event = {{"event", "progress"}, {"done", done}, {"total", total}};
            if (secondsLeft) event["eta_s"] = *secondsLeft;
            out_ << Json(event) << '\n';
            out_.flush();
        }
        return;
    }
    if (total <= 0) {
        // The indicator is hidden; the last block's line stays.
        dropProgressLine();
        out_.flush();
        return;
    }
    const std::string count = "Progress: " + std::to_string(done) + " of " + std::to_string(total);
    progressLeft_ = secondsLeft ? ", " + FormatTimeLeft(*secondsLeft) + " left" : std::string();
    if (!options_.progressOnOneLine) {
        out_ << count << progressLeft_ << '\n';
        out_.flush();
        return;
    }
    progressCount_ = count;
    writeProgressLine();
    out_.flush();
}

void ConsolePanel::writeProgressLine() {
    // The line is written over in place; blanks cover what is left of a longer one.
    const std::string line = (blockLine_.empty() ? progressCount_ : blockLine_) + progressLeft_;
    out_ << '\r' << line;
    if (progressShownWidth_ > line.size()) {
        out_ << std::string(progressShownWidth_ - line.size(), ' ') << '\r' << line;
    }
    progressShownWidth_ = line.size();
}

void ConsolePanel::wipeProgressLine() {
    if (progressShownWidth_ == 0) return;
    out_ << '\r' << std::string(progressShownWidth_, ' ') << '\r';
    progressShownWidth_ = 0;
}

void ConsolePanel::redrawProgressLine() {
    if (progressShownWidth_ > 0 || (blockLine_.empty() && progressCount_.empty())) return;
    writeProgressLine();
}

void ConsolePanel::dropProgressLine() {
    keepBlockLine();
    wipeProgressLine();
    progressCount_.clear();
    progressLeft_.clear();
}

void ConsolePanel::printResult(const std::string& verdict, Rgb colour,
                               const std::string& outcome) {
    dropProgressLine();
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "result"},
                      {"text", verdict},
                      {"colour", {colour.r, colour.g, colour.b}},
                      {"outcome", outcome}})
             << '\n';
    } else {
        out_ << "Result: " << verdict << '\n';
    }
    out_.flush();
}

void ConsolePanel::printEnd(int exitStatus) {
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "end"}, {"exit", exitStatus}}) << '\n';
    }
    out_.flush();
}

void ConsolePanel::printNote(const std::string& event, const std::string& text) {
    printEvent({{"event", event}, {"text", text}}, text);
}

void ConsolePanel::printEvent(const nlohmann::ordered_json& event, const std::string& text) {
    dropProgressLine();
    if (options_.format == Format::Json) {
        out_ << Json(event) << '\n';
    } else {
        out_ << text << '\n';
    }
    out_.flush();
}
