// Program block: one instance per user, then the windows and the event loop.
#include <QApplication>
#include <QMainWindow>

#include "platform/SingleInstance.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString title = QStringLiteral("Zorvant2 ");
    QApplication::setApplicationName(QStringLiteral("Zorvant2"));
    QApplication::setApplicationDisplayName(title);

    platform::SingleInstance guard(title);
    if (!guard.claim())
        return 0;

    QMainWindow window;
    window.setWindowTitle(title);
    QObject::connect(&guard, &platform::SingleInstance::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return app.exec();
}
