// Runs every fuzz harness over its seeds and over the inputs kept from
// earlier fuzzing runs (tests/fuzz/seeds.txt), so that the harnesses keep
// compiling and every fault once found stays a test. With arguments
// "<harness> <file>...", runs one harness over the given files.

#include "platform/base/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <map>

// QOVA_FUZZ_HARNESSES calls QOVA_HARNESS once per harness name. Here each call declares that
// harness's entry point, qovaFuzz_<name>.
#define QOVA_HARNESS(name) extern "C" int qovaFuzz_##name(const uint8_t*, size_t);
QOVA_FUZZ_HARNESSES
#undef QOVA_HARNESS

namespace {

using Harness = int (*)(const uint8_t*, size_t);

// The same list expanded a second time into name-to-function pairs, so a harness added to the list
// is both declared and registered.
const std::map<QString, Harness> harnesses = {
#define QOVA_HARNESS(name) {QStringLiteral(#name), qovaFuzz_##name},
    QOVA_FUZZ_HARNESSES
#undef QOVA_HARNESS
};

// Returns false only when the file cannot be opened. The harness's own return value is ignored, so
// a bad input shows up as a crash or abort, not as a result.
bool runFile(Harness harness, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    harness(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return true;
}

// Every file below the folder, in a stable order.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Recurses into subfolders. A folder that does not exist yields no files rather than an error.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Directory order depends on the file system; sorting keeps the run order the same each time.
    files.sort();
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    // With arguments, only the named harness runs over the named files. The exit code is 2 for an
    // unknown harness and 1 if any file could not be read.
    if (argc > 1) {
        const auto found = harnesses.find(QString::fromLocal8Bit(argv[1]));
        if (found == harnesses.end()) {
            fprintf(stderr, "no harness %s\n", argv[1]);
            return 2;
        }
        bool ok = true;
        for (int i = 2; i < argc; ++i)
            ok = runFile(found->second, QString::fromLocal8Bit(argv[i])) && ok;
        return ok ? 0 : 1;
    }

    const QString tree = base::sourceTreePath();
    QFile list(tree + QStringLiteral("/tests/fuzz/seeds.txt"));
    if (!list.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(list.fileName()));
        return 1;
    }
    int failures = 0;
    int inputs = 0;
    // Each line of seeds.txt is a harness name followed by folders relative to the source tree.
    // Blank lines and lines starting with # are skipped.
    for (const QByteArray& raw : list.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString name = words.takeFirst();
        const auto found = harnesses.find(name);
        if (found == harnesses.end()) {
            fprintf(stderr, "seeds.txt names no harness: %s\n", qPrintable(name));
            ++failures;
            continue;
        }
        // Every named harness also reads its own fixture folder, after any folders listed on its
        // line.
        words << QStringLiteral("tests/fixtures/fuzz/") + name;
        int count = 0;
        for (const QString& folder : words) {
            for (const QString& path : filesBelow(tree + QLatin1Char('/') + folder)) {
                if (!runFile(found->second, path))
                    ++failures;
                ++count;
            }
        }
        printf("%s: %d inputs\n", qPrintable(name), count);
        inputs += count;
    }
    // Every harness has inputs to run.
    for (const auto& [name, harness] : harnesses) {
        // A harness with no fixture folder counts as a failure even if seeds.txt never named it. A
        // folder that exists but is empty passes.
        if (!QDir(tree + QStringLiteral("/tests/fixtures/fuzz/") + name).exists()) {
            fprintf(stderr, "no inputs for harness %s\n", qPrintable(name));
            ++failures;
        }
    }
    printf("fuzz inputs: %d run, %d failures\n", inputs, failures);
    // failures counts unknown names, unreadable files and missing fixture folders.
    return failures == 0 ? 0 : 1;
}
