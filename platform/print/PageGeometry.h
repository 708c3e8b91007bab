#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <utility>

// How a printer turns a landscape page onto its upright sheet, as its PPD's LandscapeOrientation
// says: Plus90 (CUPS's choice where the PPD says nothing) a quarter to the left, counter-clockwise;
// Minus90 a quarter to the right.
enum class TLandscapeTurn
{
    Plus90,
    Minus90,
};

// A printer states the margins it cannot print on for the sheet standing upright. Turned a quarter
// to the left, the page's top lies along the sheet's left edge, its left along the bottom, its right
// along the top and its bottom along the right; turned to the right, the other way round. The print
// preview and the job both turn the margins this way, so that the two agree and the ink stays where
// the printer can put it.
[[nodiscard]] inline QMarginsF TurnedMargins(const QMarginsF& Upright, bool Landscape,
                                             TLandscapeTurn Turn = TLandscapeTurn::Plus90)
{
    if (!Landscape)
        return Upright;
    if (Turn == TLandscapeTurn::Minus90)
        return {Upright.top(), Upright.right(), Upright.bottom(), Upright.left()};
    return {Upright.bottom(), Upright.left(), Upright.top(), Upright.right()};
}

// The margins a printer cannot print on, in millimetres for the upright sheet: a printer's margins
// differ from paper to paper (a larger sheet runs through other rollers), so each paper it names has
// its own; Upright holds for any other paper.
struct TUnprintable
{
    TUnprintable() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): one set of margins for every paper
    TUnprintable(const QMarginsF& Upright) : Upright(Upright) {}

    QMarginsF Upright;
    QList<std::pair<QPageSize, QMarginsF>> Papers;
    TLandscapeTurn Turn = TLandscapeTurn::Plus90;

    // The page's margins on Paper, turned with the sheet when the page lies landscape.
    [[nodiscard]] QMarginsF On(const QPageSize& Paper, bool Landscape) const
    {
        QMarginsF Margins = Upright;
        for (const auto& [Size, Own] : Papers) {
            if (Size.isEquivalentTo(Paper)) {
                Margins = Own;
                break;
            }
        }
        return TurnedMargins(Margins, Landscape, Turn);
    }
};
