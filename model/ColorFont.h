#pragma once
// The theme of the file lists: fonts, colours, row height, display switches
// and the extension colour rules folded into a map from extension to colour.
//
// One theme is live for the process, appColorFont; the list cells, the folder
// tree and the dialogs read it at every draw, the preferences edit it in
// place. It is read and changed on the main thread only and takes no lock.
// Font sizes are pixel sizes, so the row height rule (size + 7) holds on
// every screen.
#include "model/ExtColor.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace platform {
class ArchiveValue;
}

// The appearance whose defaults a new theme takes.
enum class ThemeAppearance { Light, Dark };

inline const QString colorFontRootKey = QStringLiteral("_colorFont");

class ColorFont {
public:
    // A new theme with the defaults of the system appearance right now
    // (isDarkMode); it does not follow later appearance changes.
    ColorFont();
    explicit ColorFont(ThemeAppearance appearance);

    QFont fontDefault() const { return fontDefault_; }
    void setFontDefault(const QFont& value) { fontDefault_ = value; }
    QFont fontSelected() const { return fontSelected_; }
    void setFontSelected(const QFont& value) { fontSelected_ = value; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& value) { backgroundColor_ = value; }
    QColor backgroundColorAlternated() const { return backgroundColorAlternated_; }
    void setBackgroundColorAlternated(const QColor& value) { backgroundColorAlternated_ = value; }
    QColor cursorColor() const { return cursorColor_; }
    void setCursorColor(const QColor& value) { cursorColor_ = value; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& value) { textColor_ = value; }
    QColor textColorMarked() const { return textColorMarked_; }
    void setTextColorMarked(const QColor& value) { textColorMarked_ = value; }
    qint64 cellHeight() const { return cellHeight_; }
    void setCellHeight(qint64 value) { cellHeight_ = value; }
    QColor directoryColor() const { return directoryColor_; }
    void setDirectoryColor(const QColor& value) { directoryColor_ = value; }
    bool bExtColor() const { return bExtColor_; }
    void setBExtColor(bool value) { bExtColor_ = value; }
    // The rules in order; callers that edit them send reloadColorMapTable.
    QList<ExtColor>& colorMapTable() { return colorMapTable_; }
    const QList<ExtColor>& colorMapTable() const { return colorMapTable_; }
    void setColorMapTable(const QList<ExtColor>& value) { colorMapTable_ = value; }
    // Lower-case extension -> colour, derived from the rules; never stored.
    const QHash<QString, QColor>& colorMap() const { return colorMap_; }
    bool bFillCursor() const { return bFillCursor_; }
    void setBFillCursor(bool value) { bFillCursor_ = value; }
    bool bCursorInactive() const { return bCursorInactive_; }
    void setBCursorInactive(bool value) { bCursorInactive_ = value; }
    bool bEmbraceDir() const { return bEmbraceDir_; }
    void setBEmbraceDir(bool value) { bEmbraceDir_ = value; }

    // The row height for two fonts: the larger pixel size plus 7.
    static qint64 cellHeightForFonts(const QFont& first, const QFont& second);

    // Rebuilds colorMap: every ";"-separated piece of every rule, lower-cased
    // and untrimmed (an empty piece included), maps to the rule's colour; a
    // later rule wins over an earlier one.
    void reloadColorMapTable();

    // Archive form: an object of class "ColorFont" under the keys
    // "fontDefault", "fontSelected", "backgroundColor",
    // "backgroundColorAlternated", "cursorColor", "textColor",
    // "textColorMarked", "directoryColor", "bExtColor", "colorMapTable",
    // "bFillCursor", "bCursorInactive", "bEmbraceDir". Reading takes
    // fontSelected from "fontDefault" and derives cellHeight and colorMap.
    // initWithCoder returns false, leaving the theme as it was, when the
    // object is of another class, a font or colour is missing or invalid, or
    // a key holds the wrong type.
    void encodeWithCoder(platform::ArchiveValue& coder) const;
    bool initWithCoder(const platform::ArchiveValue& coder);

    // The classes a theme archive may hold; anything else refuses the file.
    static QSet<QString> archiveClasses();

    // A theme file: the keyed archive with the root key "_colorFont".
    // Reading gives nothing for a missing, damaged or foreign file.
    static std::optional<ColorFont> readFromFile(const QString& path);
    static std::optional<ColorFont> readFromData(const QByteArray& bytes);
    // Written atomically; false when the file could not be written.
    bool writeToFile(const QString& path) const;

private:
    QFont fontDefault_;
    QFont fontSelected_;
    QColor backgroundColor_;
    QColor backgroundColorAlternated_;
    QColor cursorColor_;
    QColor textColor_;
    QColor textColorMarked_;
    qint64 cellHeight_ = 0;
    QColor directoryColor_;
    bool bExtColor_ = false;
    QList<ExtColor> colorMapTable_;
    QHash<QString, QColor> colorMap_;
    bool bFillCursor_ = true;
    bool bCursorInactive_ = false;
    bool bEmbraceDir_ = false;
};

// The live theme. It behaves as a pointer that is never null: the first use
// makes a new theme (on the main thread, after the application object
// exists), and start-up or the preferences replace it whole with
// `*appColorFont = theme`.
class AppColorFont {
public:
    ColorFont* get() const;
    ColorFont* operator->() const { return get(); }
    ColorFont& operator*() const { return *get(); }
};
extern const AppColorFont appColorFont;

// The built-in themes in the order the preferences offer them: "Default",
// "Default (Dark)", "Midnight", "Deep Blue Sea", "Forest", "Desert",
// "Cement".
QStringList builtinThemeNames();
// The built-in theme of that name (passed through the string table first),
// read from the resource ":/themes/<name>.colorFont"; nothing when there is
// no such resource or it cannot be read.
std::optional<ColorFont> builtinTheme(const QString& name);
