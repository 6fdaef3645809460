#include "wine/RemoteWindows.h"

#include <sstream>

namespace {

// How long the probe may take for a call that does not wait itself: it starts with the session's
// first program, and a busy program answers within its message time-out.
constexpr double kCallSeconds = 30.0;
// The class of the system's dialog boxes: message boxes and the file dialog.
const char* const kDialogClass = "#32770";

std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            default: out += text[i];
        }
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(Unescaped(field));
    // A last empty field (an empty text) has no characters after its tab.
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

}  // namespace

RemoteWindows::RemoteWindows() : probe_(WindowsProgram("tests/window-probe.exe"), {}) {}

RemoteWindows::~RemoteWindows() { probe_.send("quit"); }

std::string RemoteWindows::call(const std::string& line, double seconds) {
    if (!probe_.send(line)) return "no probe";
    return probe_.readLine(seconds).value_or("no answer");
}

std::vector<RemoteWindows::Listed> RemoteWindows::list(const std::string& line) {
    std::vector<Listed> items;
    if (!probe_.send(line)) return items;
    for (;;) {
        const auto answer = probe_.readLine(kCallSeconds);
        if (!answer || *answer == "end") return items;
        std::vector<std::string> fields = Fields(*answer);
        // One line alone in place of the list: the call failed.
        if (fields.size() < 2) return {};
        Listed item{fields.front(), {fields.begin() + 1, fields.end()}};
        items.push_back(std::move(item));
    }
}

bool RemoteWindows::waitFor(const std::string& title, double seconds) {
    return call("wait\t" + std::to_string(seconds) + "\t" + title, seconds + kCallSeconds) == "ok";
}

bool RemoteWindows::waitGone(const std::string& title, double seconds) {
    return call("gone\t" + std::to_string(seconds) + "\t" + title, seconds + kCallSeconds) == "ok";
}

std::vector<RemoteControl> RemoteWindows::controls(const std::string& title) {
    std::vector<RemoteControl> controls;
    for (const Listed& item : list("controls\t" + title)) {
        if (item.kind != "control" || item.fields.size() != 5) return {};
        controls.push_back({std::stoi(item.fields[0]), item.fields[1], item.fields[2] == "1",
                            item.fields[3] == "1", item.fields[4]});
    }
    return controls;
}

std::string RemoteWindows::click(const std::string& title, const std::string& caption) {
    return call("click\t" + title + "\t" + caption, kCallSeconds);
}

std::string RemoteWindows::select(const std::string& title, const std::string& item) {
    return call("select\t" + title + "\t" + item, kCallSeconds);
}

std::string RemoteWindows::openFile(const std::string& title, const std::string& path) {
    return call("open\t" + title + "\t" + path, kCallSeconds);
}

std::string RemoteWindows::close(const std::string& title) {
    return call("close\t" + title, kCallSeconds);
}

std::vector<std::string> RemoteWindows::windows() {
    std::vector<std::string> titles;
    for (const Listed& item : list("windows")) {
        if (item.fields.size() == 2) titles.push_back(item.fields[1]);
    }
    return titles;
}

std::vector<std::string> RemoteWindows::dialogs() {
    std::vector<std::string> titles;
    for (const Listed& item : list("windows")) {
        if (item.fields.size() == 2 && item.fields[0] == kDialogClass) titles.push_back(item.fields[1]);
    }
    return titles;
}

std::vector<std::string> RemoteWindows::processes() {
    std::vector<std::string> names;
    for (const Listed& item : list("processes")) {
        if (item.fields.size() == 1) names.push_back(item.fields[0]);
    }
    return names;
}

std::string RemoteWindows::describe() {
    std::string text;
    for (const std::string& title : windows()) {
        text += "[" + title + "]\n";
        for (const RemoteControl& c : controls(title)) {
            if (c.text.empty() || !c.visible) continue;
            text += "  " + c.className + (c.enabled ? "" : " (disabled)") + ": " + c.text + "\n";
        }
    }
    return text;
}
