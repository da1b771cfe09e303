// qova-demo-service --port P --replies DIR [--replies DIR ...] [--log FILE]
//
// The local stand-in for the app's service. Prints
// "listening http://127.0.0.1:PORT/" as its first line once it answers.

#include "demo_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Pictures are drawn on images in memory (shapes only, no text): no
    // window system is needed.
    QCoreApplication app(argc, argv);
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
    parser.addOptions({portOption, repliesOption, logOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        fprintf(stderr, "qova-demo-service: --port wants a number from 0 to 65535\n");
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
