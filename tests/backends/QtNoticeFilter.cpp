// The serial driver runs here on threads without a Qt event dispatcher, as a command line or a
// test does. Qt then notes once per opened port that it cannot watch the port in the background,
// which is expected: the driver fetches bytes itself. That one notice is kept out of the test
// output; every other message passes on unchanged.
#include <QtGlobal>

#include <QString>

namespace {

const char* const kBackgroundWatchNotice =
    "QSocketNotifier: Can only be used with threads started with QThread";

QtMessageHandler previousHandler = nullptr;

void FilterNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message == QLatin1String(kBackgroundWatchNotice)) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
}

const bool installed = [] {
    previousHandler = qInstallMessageHandler(FilterNotice);
    return true;
}();

}  // namespace
