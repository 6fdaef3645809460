#include "base/StatusBox.h"

#include "base/Panel.h"

void AppendStatus(Panel& panel, const std::string& text) {
    panel.setText(TextBox::Status, panel.text(TextBox::Status) + text);
}

void PrependStatus(Panel& panel, const std::string& text) {
    panel.setText(TextBox::Status, text + panel.text(TextBox::Status));
}
