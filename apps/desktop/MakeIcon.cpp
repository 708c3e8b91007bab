// Writes the program's icon as a PNG file beside the programs, for the desktop entries of the build's
// program folder, and at each of its sizes into an icon theme's folder (THEME/<n>x<n>/apps/), which an
// installation puts into the desktop's hicolor theme.
// Usage: MakeIcon OUTPUT.png THEME

#include "main/start/MainIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication App(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeIcon OUTPUT.png THEME\n");
        return 2;
    }
    const QIcon Icon = ProgramIcon();
    if (!Icon.pixmap(128, 128).save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    for (const QSize Size : Icon.availableSizes()) {
        const QString Folder =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%2/apps/").arg(Size.width()).arg(Size.height());
        if (!QDir().mkpath(Folder) || !Icon.pixmap(Size).save(Folder + QStringLiteral("VxRelvo16.png"), "PNG"))
            return 1;
    }
    return 0;
}
