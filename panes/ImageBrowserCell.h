#pragma once
// One cell of the thumbnail grid: its frames at a zoom, its layers and its
// painting. The grid's square of an item holds the cell frame with room
// around it for the selection frame; the cell shows the picture at the top,
// the title (the item's name) under it and the subtitle (".ext") at the
// bottom, all in the item's text colour.
//
// Layers, drawn over the picture: a marked item whose picture is ready gets
// a tint of the marked colour with a frame and the "marked.png" badge in its
// top right corner; the cursor item gets the selection frame, in the cursor
// colour while the grid has the keyboard focus.
//
// Main thread only (painting).
#include <QColor>
#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>
#include <optional>

class ColorFont;
class FileData;
class ImageBrowserView;

class ImageBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The frames of the cells at one zoom.
    struct Layout {
        int edge = 200;        // the picture's square
        int titleHeight = 16;  // one line of the theme's default font
        int fontPixels = 12;   // the default font's size
    };
    // The picture's edge at a zoom: 600 x zoom pixels, 90 to 360.
    static int pictureEdge(double zoom);
    static Layout layoutFor(double zoom, const ColorFont& theme);

    // The cell, the grid's least square of one item, the cell frame inside a
    // square, and the frames of a cell (all in the grid's coordinates).
    static QSize cellSize(const Layout& layout);
    static QSize gridSize(const Layout& layout);
    static QRect cellFrame(const Layout& layout, const QRect& gridRect);
    static QRect imageFrame(const Layout& layout, const QRect& cell);
    static QRect titleFrame(const Layout& layout, const QRect& cell);
    static QRect subtitleFrame(const Layout& layout, const QRect& cell);
    static QRect selectionFrame(const QRect& cell);

    // What a cell shows.
    struct Content {
        const FileData* item = nullptr;
        QImage picture;        // drawn fitted into the image frame; may be null
        bool ready = false;    // the picture is the final one
        bool selected = false; // the cursor item
        bool focused = false;  // the grid has the keyboard focus
    };

    enum class LayerType { Background, Foreground, Selection, Placeholder };
    struct Layer {
        QRect frame;
        std::optional<QColor> fill;
        QColor border;
        int borderWidth = 0;
        int cornerRadius = 0;
        QImage badge;     // drawn at its pixel size at badgeAt
        QPoint badgeAt;
    };
    // The layer of that type for the cell, or none.
    static std::optional<Layer> layerForType(LayerType type, const Content& content, const QRect& cell,
                                             const ColorFont& theme, const QColor& unfocusedSelection);

    // The colour of the title and subtitle: the theme's text colour, the
    // folder colour for a folder, the extension's colour when extension
    // colours are on, the marked colour for a marked item.
    static QColor textColorFor(const FileData& item, const ColorFont& theme);
    // "marked.png", loaded once.
    static const QImage& markedBadge();

    explicit ImageBrowserCell(ImageBrowserView* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Paints one cell whose grid square is gridRect.
    static void paintCell(QPainter& painter, const Content& content, const Layout& layout, const QRect& gridRect,
                          const ColorFont& theme, const QColor& unfocusedSelection);

private:
    ImageBrowserView* grid_;
};
