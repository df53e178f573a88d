#pragma once
// The main window's toolbar, built from a list of item identifiers: a
// delegate makes the item for each identifier, and items are inserted and
// removed by index, so the file-job indicator can come and go at a fixed
// place. Image items are buttons whose pictures take the palette's text
// colour; view items show a widget (a gauge, the job bar) with the item's
// label under it. Main thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QIcon;
class QLabel;
class QPalette;

// The standard items every toolbar can hold.
extern const QString ToolbarFlexibleSpaceItemIdentifier;
extern const QString ToolbarSpaceItemIdentifier;
extern const QString ToolbarSeparatorItemIdentifier;

class ToolbarItem : public QObject {
    Q_OBJECT
public:
    explicit ToolbarItem(const QString& identifier, QObject* parent = nullptr);

    QString itemIdentifier() const { return identifier_; }
    QString label() const { return label_; }
    void setLabel(const QString& label);
    QString paletteLabel() const { return paletteLabel_; }
    void setPaletteLabel(const QString& label) { paletteLabel_ = label; }
    QString toolTip() const { return toolTip_; }
    void setToolTip(const QString& toolTip);

    // An image item: the picture's resource (an SVG drawn as a template,
    // in the palette's text colour) and the command it sends. The action's
    // objectName is the command's action name.
    QString image() const { return image_; }
    void setImage(const QString& resource) { image_ = resource; }
    QAction* action() const { return action_; }

    // A view item: the widget shown in place of a button. The item does not
    // own it; a removed item hands it back to the toolbar, hidden.
    QWidget* view() const { return view_; }
    void setView(QWidget* view) { view_ = view; }

Q_SIGNALS:
    void changed();

private:
    QString identifier_;
    QString label_;
    QString paletteLabel_;
    QString toolTip_;
    QString image_;
    QAction* action_ = nullptr;
    QPointer<QWidget> view_;
};

class Toolbar : public QObject {
    Q_OBJECT
public:
    // Makes the item for an identifier, or null for an identifier it does
    // not know (no item then).
    using Delegate = std::function<ToolbarItem*(const QString& identifier, bool willBeInsertedIntoToolbar)>;

    Toolbar(QToolBar* bar, Delegate delegate, QObject* parent = nullptr);
    ~Toolbar() override;

    QToolBar* bar() const { return bar_; }

    // Replaces every item with the items of the identifiers, in order.
    void setItemIdentifiers(const QStringList& identifiers);
    QList<ToolbarItem*> items() const;
    QStringList itemIdentifiers() const;
    int indexOfItem(const ToolbarItem* item) const;
    // The first item with the identifier, or null.
    ToolbarItem* itemWithIdentifier(const QString& identifier) const;

    // Inserts the identifier's item before the item at index (at the end
    // when index is the count); nothing when the delegate makes none.
    void insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);

    // The items that can be shown as selected; at most one is.
    void setSelectableItemIdentifiers(const QStringList& identifiers);
    QString selectedItemIdentifier() const { return selected_; }
    // Empty selects none.
    void setSelectedItemIdentifier(const QString& identifier);

    // The image items' actions, so the commands' validation reaches them.
    QList<QAction*> commandActions() const;
    // What shows the item in the bar: its button, its view's box or the space.
    QWidget* widgetForItem(const ToolbarItem* item) const;

    // A template picture drawn in the palette's button text colour (and its
    // disabled colour), at 1x and 2x of the bar's icon size.
    static QIcon templateIcon(const QString& resource, const QPalette& palette, int side);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        ToolbarItem* item = nullptr;
        QAction* barAction = nullptr;
        QWidget* widget = nullptr;
        QLabel* labelWidget = nullptr;
    };
    ToolbarItem* makeItem(const QString& identifier);
    Entry makeEntry(ToolbarItem* item);
    enum class Picture { Keep, Draw };
    void refreshEntry(Entry& entry, Picture picture);
    void releaseEntry(Entry& entry);
    void retint();

    // The window owns the bar and may delete it first; its widgets go with it.
    QPointer<QToolBar> bar_;
    QObject* barObject_;
    Delegate delegate_;
    QList<Entry> entries_;
    QStringList selectable_;
    QString selected_;
};
