// The baseline of the program benchmarks: a bare Qt Widgets program that shows one window the
// size of the screen and, with --report-ready, prints "ready" once it is shown (polled as
// korvel-teacher polls). It then idles until it is ended.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    const QScreen *screen = QGuiApplication::primaryScreen();
    window.resize(screen ? screen->geometry().size() : QSize(1024, 768));
    window.show();
    bool report = false;
    for (int i = 1; i < argc; ++i)
        report = report || std::strcmp(argv[i], "--report-ready") == 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isVisible())
            return;
        poll.stop();
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    if (report)
        poll.start();
    return app.exec();
}
