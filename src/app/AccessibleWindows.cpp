#include "app/AccessibleWindows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QtGlobal>

namespace {

// The program's top-level windows by their class names.
QAccessibleInterface* FrameOf(const QString& className, QObject* object) {
    if (className != QLatin1String("TracerWindow") && className != QLatin1String("CradleWindow")) {
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void AnnounceWindowsAsFrames() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&FrameOf);
}

void Announce(QWidget* box, const char* text) {
    if (!box) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(box, QString::fromUtf8(text));
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
#else
    Q_UNUSED(text);
    QAccessibleEvent event(box, QAccessible::Alert);
#endif
    QAccessible::updateAccessibility(&event);
}
