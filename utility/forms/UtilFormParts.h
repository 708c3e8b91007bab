#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

// The pieces the utility's pages are built of: named controls and command buttons with glyphs.
namespace Utility {

template <typename T> inline T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

inline QLabel* NamedLabel(const QString& Text, const char* Name)
{
    return Named(new QLabel(Text), Name);
}

// A command button with its glyph; the glyphs are the platform's own pictures for the same ideas.
inline QPushButton* CommandButton(QWidget* Owner, const QString& Caption, QStyle::StandardPixmap Glyph,
                                  const char* Name)
{
    auto* Button = Named(new QPushButton(Owner->style()->standardIcon(Glyph), Caption), Name);
    Button->setMinimumWidth(96);
    return Button;
}

// A bar that shows no value is drawn as an empty white field, which reads as an edit box: an idle
// one stands at 0 and says so, on a groove of the window's colour as the system's bars have it.
inline QProgressBar* IdleProgressBar(const char* Name)
{
    auto* Bar = Named(new QProgressBar, Name);
    QPalette Colours = Bar->palette();
    Colours.setColor(QPalette::Base, Colours.color(QPalette::Window).darker(104));
    Bar->setPalette(Colours);
    Bar->setValue(0);
    return Bar;
}

inline QGroupBox* Group(const QString& Caption, const char* Name)
{
    return Named(new QGroupBox(Caption), Name);
}

} // namespace Utility
