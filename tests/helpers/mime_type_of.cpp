// Prints the MIME type, its comment and its icon names that the toolkit's MIME database
// gives each file named, one line each: what a desktop built on it would show. Run with
// XDG_DATA_DIRS naming the folders to look in.
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i) {
        const QMimeType type = database.mimeTypeForFile(QString::fromLocal8Bit(argv[i]));
        std::printf("%s\t%s\t%s\t%s\n", qPrintable(type.name()), qPrintable(type.comment()),
                    qPrintable(type.iconName()), qPrintable(type.genericIconName()));
    }
    return 0;
}
