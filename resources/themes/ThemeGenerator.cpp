// Writes the built-in list themes as theme files, at build time, from the one
// table below. The files are then embedded as ":/themes/<name>.colorFont".
//
// "Default" and "Default (Dark)" are the defaults of a new theme in the light
// and the dark appearance. The other palettes keep names, folders and marked
// names at a contrast of at least 4.5:1 against both row backgrounds, the
// cursor at least 3:1 against them, and the text drawn on a filled cursor
// (black or white, whichever the cursor is lighter or darker for) at least
// 4.5:1 against the cursor.
#include "model/ColorFont.h"

#include <QColor>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

struct Palette {
    QRgb background;
    QRgb backgroundAlternated;
    QRgb text;
    QRgb directory;
    QRgb marked;
    QRgb cursor;
    QRgb archives; // the colour of the archive extension rule
};

struct BuiltinTheme {
    const char* name;
    const char* fileStem; // must match the list in CMakeLists.txt
    ThemeAppearance base;
    std::optional<Palette> palette;
};

const BuiltinTheme builtinThemes[] = {
    {"Default", "default", ThemeAppearance::Light, std::nullopt},
    {"Default (Dark)", "default-dark", ThemeAppearance::Dark, std::nullopt},
    {"Midnight", "midnight", ThemeAppearance::Dark,
     Palette{0x101218, 0x181b24, 0xd0d4dc, 0x8cb4ff, 0xffc857, 0x3a5fcd, 0xe58cff}},
    {"Deep Blue Sea", "deep-blue-sea", ThemeAppearance::Dark,
     Palette{0x0b2545, 0x10305a, 0xe0ecf8, 0x7fd1ff, 0xffd166, 0x1b98e0, 0xff9f80}},
    {"Forest", "forest", ThemeAppearance::Dark,
     Palette{0x14261a, 0x1b3123, 0xdde8d5, 0xa8d672, 0xffb347, 0x6fb26f, 0xe7a0ff}},
    {"Desert", "desert", ThemeAppearance::Light,
     Palette{0xf4e9d4, 0xfbf4e6, 0x3b2a1a, 0x7a3e10, 0x8c0018, 0x9c5316, 0x6a3d9a}},
    {"Cement", "cement", ThemeAppearance::Light,
     Palette{0xd9d9d6, 0xe4e4e1, 0x1e1e1e, 0x20406a, 0x850a20, 0x5b6770, 0x6e2a80}},
};

ColorFont makeTheme(const BuiltinTheme& row)
{
    ColorFont theme(row.base);
    if (!row.palette)
        return theme;
    const Palette& p = *row.palette;
    theme.setBackgroundColor(QColor(p.background));
    theme.setBackgroundColorAlternated(QColor(p.backgroundAlternated));
    theme.setTextColor(QColor(p.text));
    theme.setDirectoryColor(QColor(p.directory));
    theme.setTextColorMarked(QColor(p.marked));
    theme.setCursorColor(QColor(p.cursor));
    QList<ExtColor> rules = theme.colorMapTable();
    for (ExtColor& rule : rules)
        rule.setColor(QColor(p.archives));
    theme.setColorMapTable(rules);
    theme.reloadColorMapTable();
    return theme;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The program offers the themes by the list in the model; a theme missing
    // from either side would be a preset that never loads.
    QStringList names;
    for (const BuiltinTheme& row : builtinThemes)
        names << QString::fromUtf8(row.name);
    if (names != builtinThemeNames()) {
        std::fprintf(stderr, "the theme table differs from builtinThemeNames()\n");
        return 1;
    }
    for (const BuiltinTheme& row : builtinThemes) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(row.fileStem) + ".colorFont");
        if (!makeTheme(row).writeToFile(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
