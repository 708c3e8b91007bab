/*
 * Sets the default locale to Japanese for Japan and installs Qt's Japanese qtbase catalogue, then
 * a supplement translator on top of it. The supplement answers the context and source pairs listed
 * in MissingTexts. It forwards QAbstractFileIconProvider lookups to the catalogue under the
 * QFileDialog context. For anything else it returns an empty string, so Qt goes on to the
 * catalogue. Both translators belong to the application object, and the supplement holds a plain
 * pointer to the catalogue.
 */
#include "platform/ui/JapaneseUi.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// Texts of Qt's print and file dialogs that Qt's Japanese catalogue lacks: the print dialog's page
// ranges, two-sided printing and advanced tab came after the catalogue was made, and the file types
// of the file dialog moved to another class, whose catalogue entries still carry the old one's name.
struct TQtText
{
    // Context is the class name Qt looks the text up under. Source is the untranslated English
    // text, which must match byte for byte.
    const char* Context;
    const char* Source;
    const char* Japanese;
};
constexpr TQtText MissingTexts[] = {
    {"QPrintSettingsOutput", "Pages", "ページ指定"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: "
     "3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "ページまたはページの範囲をカンマで区切って指定します。範囲は二つの数をハイフンでつなぎます。"
     "例: 3,5-7,9 で 3、5、6、7、9 ページを印刷します。"},
    {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
    {"QPrintSettingsOutput", "Off", "なし"},
    {"QPrintSettingsOutput", "Long side binding", "長辺綴じ"},
    {"QPrintSettingsOutput", "Short side binding", "短辺綴じ"},
    {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "一部のオプションが矛盾しています。修正してください。"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "ページ設定の矛盾"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "ページ設定のオプションが矛盾しています。修正しますか?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "詳細設定の矛盾"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "詳細設定の一部のオプションが矛盾しています。修正しますか?"},
    {"QPrintDialog", "Invalid Pages Definition", "ページ指定の誤り"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and "
     "make sure ranges do not intersect with each other.",
     "%1 は正しい書式ではありません。ページと範囲は「,」で区切り、範囲は「-」で指定して、範囲どうしが重ならない"
     "ようにしてください。"},
    {"QPrintDialog", "Duplex Settings Conflicts", "両面印刷の設定の矛盾"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "両面印刷の設定が矛盾しています。修正しますか?"},
    {"QCupsJobWidget", "Banner page at start", "先頭に付けるバナーページ"},
    {"QCupsJobWidget", "Banner page at end", "末尾に付けるバナーページ"},
};

class TQtJapaneseSupplement : public QTranslator
{
public:
    TQtJapaneseSupplement(const QTranslator* Catalogue, QObject* Owner) : QTranslator(Owner), Catalogue(Catalogue) {}
    QString translate(const char* Context, const char* Source, const char* /*Disambiguation*/, int N) const override
    {
        if (Context == nullptr || Source == nullptr)
            return {};
        // A linear scan where the first matching pair wins, so a later duplicate of the same pair
        // is never reached.
        for (const TQtText& Text : MissingTexts)
            if (std::strcmp(Context, Text.Context) == 0 && std::strcmp(Source, Text.Source) == 0)
                return QString::fromUtf8(Text.Japanese);
        // The same Source and plural count are looked up in the catalogue under QFileDialog, the
        // context where the catalogue keeps these file type names.
        if (std::strcmp(Context, "QAbstractFileIconProvider") == 0)
            return Catalogue->translate("QFileDialog", Source, nullptr, N);
        return {};
    }
    // The supplement loads no file, so the base class would report it as empty, even though it
    // answers from its table.
    [[nodiscard]] bool isEmpty() const override { return false; }

private:
    const QTranslator* Catalogue;
};

} // namespace

bool InstallJapaneseUi()
{
    const QLocale Japan(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(Japan);
    auto* Translator = new QTranslator(QCoreApplication::instance());
    // Looks in Qt's translations folder for qtbase_ followed by the locale's name parts, for
    // example qtbase_ja_JP and then qtbase_ja.
    if (!Translator->load(Japan, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // After a failed load nothing is installed, not even the supplement, yet the default
        // locale set above stays Japanese.
        delete Translator;
        return false;
    }
    // Asked before the catalogue: the last translator installed is asked first.
    return QCoreApplication::installTranslator(Translator) &&
           QCoreApplication::installTranslator(new TQtJapaneseSupplement(Translator, QCoreApplication::instance()));
}
