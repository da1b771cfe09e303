// qova-demo-service --port P --replies DIR [--replies DIR ...] [--log FILE]
//                   [--idle-timeout MS]
//
// The local stand-in for the app's service. Prints
// "listening http://127.0.0.1:PORT/" as its first line once it answers.

#include "demo_service.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Pictures are drawn on images in memory, text included, which needs the
    // font database of a GUI application; the offscreen platform gives it
    // without a window system (the service never shows a window).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qova-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local demo service of the QOVA app, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The port (0: a free one)."),
                                        QStringLiteral("P"), QStringLiteral("8080"));
    const QCommandLineOption repliesOption(
        QStringLiteral("replies"),
        QStringLiteral("A folder of recorded replies, <method>.json; repeatable, a later folder's reply wins."),
        QStringLiteral("DIR"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Append the request log here, not to stderr."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption idleOption(QStringLiteral("idle-timeout"),
                                        QStringLiteral("Close a connection idle this many milliseconds (default 30000)."),
                                        QStringLiteral("MS"), QStringLiteral("30000"));
    parser.addOptions({portOption, repliesOption, logOption, idleOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        fprintf(stderr, "qova-demo-service: --port wants a number from 0 to 65535\n");
        return 2;
    }
    bool idleOk = false;
    const int idleMs = parser.value(idleOption).toInt(&idleOk);
    if (!idleOk || idleMs < 1) {
        fprintf(stderr, "qova-demo-service: --idle-timeout wants a number of milliseconds above 0\n");
        return 2;
    }
    const QStringList folders = parser.values(repliesOption);
    if (folders.isEmpty()) {
        fprintf(stderr, "qova-demo-service: give at least one --replies DIR\n");
        return 2;
    }

    demo::RequestLog log;
    if (!log.open(parser.value(logOption))) {
        fprintf(stderr, "qova-demo-service: cannot open the log %s\n", qPrintable(parser.value(logOption)));
        return 2;
    }
    demo::ReplyBook replies;
    QString error;
    QStringList warnings;
    if (!replies.load(folders, &error, &warnings)) {
        fprintf(stderr, "qova-demo-service: %s\n", qPrintable(error));
        return 2;
    }
    for (const QString& warning : warnings)
        log.write(QStringLiteral("WARNING ") + warning);

    demo::DemoService service(log);
    demo::ConnectionLimits limits;
    limits.idleMs = idleMs;
    service.setConnectionLimits(limits);
    if (service.listen(quint16(port), &error) == 0) {
        fprintf(stderr, "qova-demo-service: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(error));
        return 1;
    }
    const qsizetype methods = replies.size();
    service.setReplies(std::move(replies));
    log.write(QStringLiteral("serving %1 methods at %2api.php").arg(methods).arg(service.baseUrl()));

    printf("listening %s\n", qPrintable(service.baseUrl()));
    fflush(stdout);
    return app.exec();
}
