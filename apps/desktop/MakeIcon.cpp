// Writes a program's icon as PROGRAM.png into FOLDER, for the desktop entries of the build's program
// folder, and at each of its sizes into an icon theme's folder (THEME/<n>x<n>/apps/PROGRAM.png), which
// an installation puts into the desktop's hicolor theme.
// Usage: MakeIcon VxRelvo16|VxUtil16 FOLDER THEME

#include "main/start/MainIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication App(argc, argv);
    const QString Program = argc == 4 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (Program != QLatin1String("VxRelvo16") && Program != QLatin1String("VxUtil16")) {
        std::fprintf(stderr, "usage: MakeIcon VxRelvo16|VxUtil16 FOLDER THEME\n");
        return 2;
    }
    const QIcon Icon = Program == QLatin1String("VxRelvo16") ? ProgramIcon() : UtilityIcon();
    const QString Name = Program + QStringLiteral(".png");
    if (!QDir().mkpath(QString::fromLocal8Bit(argv[2])) ||
        !Icon.pixmap(128, 128).save(QDir(QString::fromLocal8Bit(argv[2])).filePath(Name), "PNG"))
        return 1;
    for (const QSize Size : Icon.availableSizes()) {
        const QString Folder =
            QString::fromLocal8Bit(argv[3]) + QStringLiteral("/%1x%2/apps/").arg(Size.width()).arg(Size.height());
        if (!QDir().mkpath(Folder) || !Icon.pixmap(Size).save(Folder + Name, "PNG"))
            return 1;
    }
    return 0;
}
