#include "app/WholeFrame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace {

// Fills the inside of the frame, up to and including its lines, before the frame is drawn.
class BaseUnderFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* box = static_cast<QWidget*>(watched);
            QPainter painter(box);
            painter.fillRect(box->rect().adjusted(0, 0, -1, -1), box->palette().base());
        }
        return false;  // the box goes on to draw its frame
    }
};

}  // namespace

void KeepFrameWhole(QAbstractScrollArea* box) {
    box->viewport()->setAutoFillBackground(false);
    box->installEventFilter(new BaseUnderFrame(box));
}
