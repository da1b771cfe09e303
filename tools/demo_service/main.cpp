// qova-demo-service --port P --replies DIR [--replies DIR ...] [--log FILE]
//                   [--idle-timeout MS] [--head-timeout MS] [--data DIR [--reset]] [--seed N]
//                   [--clock-minutes M]
//
// The local stand-in for the app's service. Prints
// "listening http://127.0.0.1:PORT/" as its first line once it answers. Its
// --data folder is its alone while it runs: a second service started on the
// same folder says so on stderr and ends (exit 1) having written nothing.

#include "data_folder_lock.h"
#include "demo_service.h"
#include "shop.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

// Start-up runs in a fixed order: check the options, take the data folder's lock, open the log,
// load the replies, open the shop, then listen. A held lock or a port it cannot listen on exits 1,
// and every other failure before serving exits 2.
int main(int argc, char** argv)
{
    // Pictures are drawn on images in memory, text included, which needs the
    // font database of a GUI application; the offscreen platform gives it
    // without a window system (the service never shows a window).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before the application object is built, because the
    // platform plugin is chosen when it is constructed.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qova-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local demo service of the QOVA app, on 127.0.0.1."));
    parser.addHelpOption();
    // The port is kept as text and checked by hand below, since QCommandLineParser checks no
    // types.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The port (0: a free one)."),
                                        QStringLiteral("P"), QStringLiteral("8080"));
    const QCommandLineOption repliesOption(
        QStringLiteral("replies"),
        QStringLiteral("A folder of recorded replies, <method>.json; repeatable, a later folder's reply wins."),
        QStringLiteral("DIR"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Append the request log here, not to stderr."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("The folder the shop's database is kept in between runs (without it: in memory)."), QStringLiteral("DIR"));
    const QCommandLineOption resetOption(QStringLiteral("reset"), QStringLiteral("Start the shop's data afresh."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("The seed the shop's data is made from."),
                                        QStringLiteral("N"), QStringLiteral("20261212"));
    const QCommandLineOption clockOption(QStringLiteral("clock-minutes"),
                                         QStringLiteral("Minutes between the steps of a paid order (0: a step on every request)."),
                                         QStringLiteral("M"), QStringLiteral("30"));
    const QCommandLineOption idleOption(QStringLiteral("idle-timeout"),
                                        QStringLiteral("Close a connection idle this many milliseconds (default 30000)."),
                                        QStringLiteral("MS"), QStringLiteral("30000"));
    const QCommandLineOption headOption(QStringLiteral("head-timeout"),
                                        QStringLiteral("Answer 408 and close a connection whose request head is not whole this many "
                                                       "milliseconds after its first byte (default 10000)."),
                                        QStringLiteral("MS"), QStringLiteral("10000"));
    parser.addOptions({portOption, repliesOption, logOption, dataOption, resetOption, seedOption, clockOption, idleOption, headOption});
    // process() answers --help itself and ends the program on an unknown option.
    parser.process(app);

    bool portOk = false;
    // toUInt refuses text and negative numbers, and the range check keeps the later cast to
    // quint16 from wrapping (65536 would become 0).
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        fprintf(stderr, "qova-demo-service: --port wants a number from 0 to 65535\n");
        return 2;
    }
    bool idleOk = false;
    const int idleMs = parser.value(idleOption).toInt(&idleOk);
    bool headOk = false;
    const int headMs = parser.value(headOption).toInt(&headOk);
    // Both timeouts must be at least 1 ms; 0, a negative number or text exits 2.
    if (!idleOk || idleMs < 1 || !headOk || headMs < 1) {
        fprintf(stderr, "qova-demo-service: --idle-timeout and --head-timeout want a number of milliseconds above 0\n");
        return 2;
    }
    const QStringList folders = parser.values(repliesOption);
    // parser.values keeps the folders in the order given, and load relies on that order to let a
    // later folder's reply win.
    if (folders.isEmpty()) {
        fprintf(stderr, "qova-demo-service: give at least one --replies DIR\n");
        return 2;
    }

    // The data folder is this service's alone: a second one on it ends
    // before it writes anything (its log included, which may be kept there).
    const QString dataFolder = parser.value(dataOption);
    demo::DataFolderLock folderLock;
    // Without --data no lock is taken and no folder is shared between runs.
    if (!dataFolder.isEmpty()) {
        switch (folderLock.lock(dataFolder)) {
        case demo::DataFolderLock::Outcome::Locked: break;
        case demo::DataFolderLock::Outcome::Held:
            fprintf(stderr,
                    "qova-demo-service: another demo service runs on the data folder %s: stop it first, or give this one a --data "
                    "folder of its own\n",
                    qPrintable(dataFolder));
            // A busy folder exits 1 rather than 2, so a launcher can tell it apart from bad
            // arguments.
            return 1;
        case demo::DataFolderLock::Outcome::Failed:
            fprintf(stderr, "qova-demo-service: %s\n", qPrintable(folderLock.error()));
            return 2;
        }
    }

    demo::RequestLog log;
    // The log is opened only after the lock is taken, because the log file may lie inside the data
    // folder that a second service must leave alone.
    if (!log.open(parser.value(logOption))) {
        fprintf(stderr, "qova-demo-service: cannot open the log %s\n", qPrintable(parser.value(logOption)));
        return 2;
    }
    demo::ReplyBook replies;
    QString error;
    QStringList warnings;
    // A failed load is fatal, but warnings only go to the log, which is why the log is opened
    // before the replies are loaded.
    if (!replies.load(folders, &error, &warnings)) {
        fprintf(stderr, "qova-demo-service: %s\n", qPrintable(error));
        return 2;
    }
    for (const QString& warning : warnings)
        log.write(QStringLiteral("WARNING ") + warning);

    demo::Shop::Options shopOptions;
    shopOptions.dataFolder = dataFolder;
    shopOptions.reset = parser.isSet(resetOption);
    bool seedOk = false, clockOk = false;
    // toULongLong takes only non-negative whole numbers. Clock minutes may be 0, in which case a
    // paid order moves a step on every request.
    shopOptions.seed = parser.value(seedOption).toULongLong(&seedOk);
    const int clockMinutes = parser.value(clockOption).toInt(&clockOk);
    if (!seedOk || !clockOk || clockMinutes < 0) {
        fprintf(stderr, "qova-demo-service: --seed and --clock-minutes want whole numbers\n");
        return 2;
    }
    shopOptions.clockMinutes = clockMinutes;
    demo::Shop shop;
    if (!shop.open(shopOptions, &error)) {
        fprintf(stderr, "qova-demo-service: %s\n", qPrintable(error));
        return 2;
    }
    // A positive goods count means the data was generated on this run; otherwise the data was
    // found in the folder, and the seed read back from its metadata is logged. The users figure
    // adds shops to users: 40 users and 10 shops log as 50.
    if (shop.generated().goods > 0)
        log.write(QStringLiteral("made the shop's data (seed %1): %2 goods, %3 outfits, %4 users in %5 ms")
                      .arg(shopOptions.seed)
                      .arg(shop.generated().goods)
                      .arg(shop.generated().suits)
                      .arg(shop.generated().users + shop.generated().shops)
                      .arg(shop.generationMilliseconds()));
    else
        log.write(QStringLiteral("the shop's data kept in %1 (made from seed %2)")
                      .arg(shopOptions.dataFolder, shop.store().meta(QStringLiteral("seed"))));

    demo::DemoService service(log);
    demo::ConnectionLimits limits;
    limits.idleMs = idleMs;
    limits.headMs = headMs;
    service.setConnectionLimits(limits);
    // A returned port of 0 counts as failure, and error then holds the reason.
    if (service.listen(quint16(port), &error) == 0) {
        fprintf(stderr, "qova-demo-service: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(error));
        return 1;
    }
    // The method count is read before the book is moved into the service, since replies must not
    // be used after the move.
    const qsizetype methods = replies.size();
    service.setReplies(std::move(replies));
    // The shop is handed over by address. It is declared before the service, so it is destroyed
    // after it and outlives every use while app.exec() runs.
    service.setShop(&shop);
    log.write(QStringLiteral("serving %1 methods at %2api.php").arg(methods).arg(service.baseUrl()));

    // The line is printed only once everything is set up. It is flushed at once, so a launcher
    // reading a pipe sees it without waiting for a full buffer.
    printf("listening %s\n", qPrintable(service.baseUrl()));
    fflush(stdout);
    return app.exec();
}
