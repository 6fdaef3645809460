#include "cli/ConsolePanel.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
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
            if (text.empty()) break;
            endProgressLine();
            if (options_.format == Format::Json) {
                out_ << Json({{"event", "serial"}, {"text", text}}) << '\n';
            } else {
                out_ << "Tracer: " << text << '\n';
            }
            break;
        case TextBox::Result:
            break;  // shown once at the end
    }
    out_.flush();
}

void ConsolePanel::printStatusChange(const std::string& before, const std::string& after) {
    endProgressLine();
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "status"}, {"text", after}}) << '\n';
        return;
    }
    // Text mode prints the lines that are new: what was appended, or the whole text when it
    // was replaced or something was put in front.
    std::vector<std::string> lines;
    if (!before.empty() && StartsWith(after, before)) {
        std::vector<std::string> old = SplitLines(before);
        std::vector<std::string> all = SplitLines(after);
        // The last old line may have been continued by the appended text.
        std::size_t keep = old.size();
        if (keep > 0 && keep <= all.size() && all[keep - 1] != old[keep - 1]) --keep;
        lines.assign(all.begin() + static_cast<long>(std::min(keep, all.size())), all.end());
    } else {
        lines = SplitLines(after);
    }
    for (const auto& line : lines) out_ << line << '\n';
}

MsgAnswer ConsolePanel::ask(const std::string& text) {
    if (options_.answer == Answer::Yes) return MsgAnswer::Yes;
    if (options_.answer == Answer::No || !options_.interactive) return MsgAnswer::No;
    for (;;) {
        out_ << text << " [y/n] " << std::flush;
        std::string reply;
        if (!std::getline(in_, reply)) return MsgAnswer::No;
        if (reply == "y" || reply == "Y" || reply == "yes" || reply == "Yes") return MsgAnswer::Yes;
        if (reply == "n" || reply == "N" || reply == "no" || reply == "No") return MsgAnswer::No;
    }
}

MsgAnswer ConsolePanel::showMessage(const std::string& text, const std::string& title,
                                    MsgIcon icon, MsgButtons buttons) {
    endProgressLine();
    MsgAnswer answer = MsgAnswer::Ok;
    if (buttons == MsgButtons::YesNo) {
        if (options_.format == Format::Text) out_ << '[' << title << "] " << text << '\n';
        answer = ask(title);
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
        out_ << '[' << title << "] " << text << '\n';
    }
    out_.flush();
    return answer;
}

std::optional<std::string> ConsolePanel::chooseFile(const FileDialogRequest&) {
    return options_.file;
}

void ConsolePanel::showProgress(long done, long total) {
    if (total <= 0) {
        endProgressLine();
        return;
    }
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "progress"}, {"done", done}, {"total", total}}) << '\n';
    } else if (options_.progressOnOneLine) {
        out_ << "\rProgress: " << done << " of " << total << std::flush;
        progressLineOpen_ = true;
        return;
    } else {
        out_ << "Progress: " << done << " of " << total << '\n';
    }
    out_.flush();
}

void ConsolePanel::endProgressLine() {
    if (progressLineOpen_) {
        out_ << '\n';
        progressLineOpen_ = false;
    }
}

void ConsolePanel::fireTimer() {
    if (timerEnabled_ && onTick_) onTick_();
}

void ConsolePanel::printResult() {
    endProgressLine();
    const std::string result = text(TextBox::Result);
    if (options_.format == Format::Json) {
        out_ << Json({{"event", "result"},
                      {"text", result},
                      {"colour", {colour_.r, colour_.g, colour_.b}}})
             << '\n';
    } else {
        out_ << "Result: " << result << '\n';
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
    endProgressLine();
    if (options_.format == Format::Json) {
        out_ << Json({{"event", event}, {"text", text}}) << '\n';
    } else {
        out_ << text << '\n';
    }
    out_.flush();
}
