// The main of a harness built without libFuzzer: runs every input named on the command line,
// a folder standing for the files in it, and stops at the first that fails a check.

#include "fuzzinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool run(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return false;
    }
    const QByteArray bytes = input.readAll();
    std::fprintf(stderr, "%s (%lld bytes)\n", qPrintable(file), qlonglong(bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                           size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString name = QFile::decodeName(argv[i]);
        QStringList files;
        if (QFileInfo(name).isDir()) {
            const QDir folder(name);
            for (const QString &entry : folder.entryList(QDir::Files, QDir::Name))
                files << folder.filePath(entry);
        } else {
            files << name;
        }
        for (const QString &file : std::as_const(files)) {
            if (!run(file))
                return 1;
            ++inputs;
        }
    }
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs: name files or folders of them\n");
        return 1;
    }
    std::fprintf(stderr, "%d inputs, all passed\n", inputs);
    return 0;
}
