/*
 * Builds the preview window's widgets and runs its picture tools. An item path comes in through
 * one of the two setItemPath overloads, which switch between the preview view and the image view,
 * set the title and drop the edit buffer when another item is shown. Rotate, flip and invert load
 * the source picture into that buffer on first use and replace it with each result, so edits add
 * up until Apply saves them. Resize and Format read the same buffer but write straight to a file.
 * Every save goes through saveImageAndGo, which reserves a name, writes the picture and then
 * points the active list at it.
 */
#include "panes/QuickLookPanel.h"

#include "model/FileData.h"
#include "panes/FileViewController.h"
#include "panes/OpenItems.h"
#include "panes/PreviewView.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"
#include "util/ImageSize.h"
#include "util/ImageTools.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>

namespace {

constexpr int kButtonIconSide = 20;
// A name taken under our hands again and again is not fought for longer.
constexpr int kReserveAttempts = 100;

// Takes off the extension and its dot: "/a/b.png" has the extension "png", so 3 + 1 characters go
// and "/a/b" stays. A path without an extension comes back whole, since there is no dot to remove.
QString withoutExtension(const QString& path)
{
    const QString ext = pathExtension(path);
    return ext.isEmpty() ? path : path.chopped(ext.size() + 1);
}

// The format dialog's typeFormat as an extension; anything else is PNG.
QString extensionOfFormat(qint64 typeFormat)
{
    // The position in this table is the typeFormat, so the order must stay that of the format
    // dialog: 3 gives "tiff", while -1 or 6 falls outside and gives "png". A new entry also needs
    // the bound of 6 below raised.
    static const char* const extensions[] = {"jpeg", "png", "gif", "tiff", "bmp", "icns"};
    return QString::fromLatin1(typeFormat >= 0 && typeFormat < 6 ? extensions[typeFormat] : "png");
}

// The button's picture, drawn dark and shown inverted on the window's dark
// bar.
QIcon invertedIcon(const char* image)
{
    QImage drawing(QStringLiteral(":/images/%1.svg").arg(QLatin1String(image)));
    // Without the drawing the button gets an empty icon; its tooltip and accessible name are still
    // set by addButton.
    if (drawing.isNull())
        return QIcon();
    // Twice the shown side, 40 pixels for an icon of 20, leaves enough detail for a screen with a
    // scale of 2.
    drawing = drawing.scaled(2 * kButtonIconSide, 2 * kButtonIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage shown = invertImage(drawing);
    QIcon icon(QPixmap::fromImage(shown));
    // Disabled tools fade into the bar.
    QImage faded(shown.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the picture is blended in
    // at 30 percent.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    painter.drawImage(0, 0, shown);
    // Painting has to be finished before the image is turned into a pixmap.
    painter.end();
    icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    return icon;
}

} // namespace

QString titleStringForPath(const QString& path)
{
    const QString name = platform::displayName(pathtext::lastComponent(path));
    // The pixel size is looked up only for names with a picture extension. The default QSizeF is
    // invalid (-1 by -1), so the test for values above zero below also covers the items that were
    // not looked up.
    const QSizeF pixels = isImageExtension(pathExtension(path)) ? imageSize(path) : QSizeF();
    // For a symbolic link, date and size are those of the link itself. When the status can't be
    // had, the title still appears, with an empty date and a size of 0.
    const std::optional<platform::FileStatus> status = platform::fileStatus(path, platform::LinkMode::DoNotFollow);
    const QString date = status ? QLocale().toString(QDateTime::fromSecsSinceEpoch(status->mtimeSeconds),
                                                     QStringLiteral("yyyy-MM-dd, HH:mm:ss"))
                                : QString();
    if (isDirectoryPath(path))
        return QStringLiteral("%1 <DIR> %2").arg(name, date);
    const QString size = stringFromFileSize(double(status ? status->size : 0));
    // All values go into one arg call, which fills the places in a single pass. With chained calls
    // a file name containing "%2" would itself be filled in.
    if (pixels.width() > 0 && pixels.height() > 0)
        return QStringLiteral("%1 <%2> (%3x%4) %5")
            .arg(name, size, QString::number(pixels.width(), 'f', 0), QString::number(pixels.height(), 'f', 0), date);
    return QStringLiteral("%1 <%2> %3").arg(name, size, date);
}

QuickLookPanel::QuickLookPanel(QuickLookHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("QuickLookPanel"));
    setFocusPolicy(Qt::NoFocus);
    // A child widget does not paint its own background by default; without this the pane
    // underneath would show through.
    setAutoFillBackground(true);
    windowDidLoad();
    // Hidden explicitly, so showing the parent does not bring the window up. The setItemPath
    // methods don't show it either; that is left to the caller.
    hide();
}

QuickLookPanel::~QuickLookPanel() = default;

// Creates a tool as a child of mainView, which must therefore exist already; the caller still has
// to put it into a layout. The text arrives untranslated, marked with QT_TRANSLATE_NOOP at the
// call, and is looked up here by tr, so the context named there must stay "QuickLookPanel".
QToolButton* QuickLookPanel::addButton(const char* name, const char* image, const char* text)
{
    auto* button = new QToolButton(mainView);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIcon(invertedIcon(image));
    button->setIconSize(QSize(kButtonIconSide, kButtonIconSide));
    button->setToolTip(tr(text));
    button->setAccessibleName(tr(text));
    return button;
}

void QuickLookPanel::windowDidLoad()
{
    // The bar is dark in every appearance, like a floating preview panel.
    QPalette bar = palette();
    bar.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    bar.setColor(QPalette::WindowText, Qt::white);
    bar.setColor(QPalette::ButtonText, Qt::white);
    setPalette(bar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    mainView = new QWidget(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    auto* tools = new QHBoxLayout(mainView);
    tools->setContentsMargins(0, 0, 0, 0);
    buttonClose = addButton("buttonClose", "ql_close", QT_TRANSLATE_NOOP("QuickLookPanel", "Close"));
    buttonOpen = addButton("buttonOpen", "ql_open", QT_TRANSLATE_NOOP("QuickLookPanel", "Open"));
    lblRotate = new QLabel(tr("Rotate"), mainView);
    buttonRotateL = addButton("buttonRotateL", "ql_rotate_left", QT_TRANSLATE_NOOP("QuickLookPanel", "Rotate Left"));
    buttonRotateR = addButton("buttonRotateR", "ql_rotate_right", QT_TRANSLATE_NOOP("QuickLookPanel", "Rotate Right"));
    lblFlip = new QLabel(tr("Flip"), mainView);
    buttonFlipV = addButton("buttonFlipV", "ql_flip_vertical", QT_TRANSLATE_NOOP("QuickLookPanel", "Flip Vertical"));
    buttonFlipH =
        addButton("buttonFlipH", "ql_flip_horizontal", QT_TRANSLATE_NOOP("QuickLookPanel", "Flip Horizontal"));
    buttonInvert = addButton("buttonInvert", "ql_invert", QT_TRANSLATE_NOOP("QuickLookPanel", "Invert"));
    buttonResize = addButton("buttonResize", "ql_resize", QT_TRANSLATE_NOOP("QuickLookPanel", "Resize"));
    buttonFormat = addButton("buttonFormat", "ql_format", QT_TRANSLATE_NOOP("QuickLookPanel", "Format"));
    buttonApply = addButton("buttonApply", "ql_apply", QT_TRANSLATE_NOOP("QuickLookPanel", "Apply"));
    buttonReset = addButton("buttonReset", "ql_reset", QT_TRANSLATE_NOOP("QuickLookPanel", "Reset"));
    for (QWidget* item : std::initializer_list<QWidget*>{buttonClose, buttonOpen})
        tools->addWidget(item);
    // The stretch pushes the picture tools to the right end, away from Close and Open.
    tools->addStretch(1);
    for (QWidget* item : std::initializer_list<QWidget*>{lblRotate, buttonRotateL, buttonRotateR, lblFlip, buttonFlipV,
                                                         buttonFlipH, buttonInvert, buttonResize, buttonFormat,
                                                         buttonApply, buttonReset})
        tools->addWidget(item);
    layout->addWidget(mainView);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // The preview view and the image view take the same place; one of them
    // is shown at a time.
    auto* body = new QWidget(this);
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    myView = new QWidget(body);
    myView->setObjectName(QStringLiteral("myView"));
    auto* holder = new QVBoxLayout(myView);
    holder->setContentsMargins(0, 0, 0, 0);
    _viewQL = new PreviewView(myView);
    holder->addWidget(_viewQL);
    imageView = new FittedImageView(body);
    // Both views go into the same grid cell, so swapping them by hide and show leaves the layout
    // around them as it is.
    stack->addWidget(myView, 0, 0);
    stack->addWidget(imageView, 0, 0);
    imageView->hide();
    // Only the body has a stretch factor, so it takes the height that the tools and the title
    // leave.
    layout->addWidget(body, 1);

    connect(buttonClose, &QToolButton::clicked, this, &QuickLookPanel::cmdClose);
    connect(buttonOpen, &QToolButton::clicked, this, &QuickLookPanel::cmdOpen);
    // The tags given here and below must match cmdRotate and cmdFlip: 0 is left for a turn and
    // horizontal for a flip, 1 is right and vertical.
    connect(buttonRotateL, &QToolButton::clicked, this, [this] { cmdRotate(0); });
    connect(buttonRotateR, &QToolButton::clicked, this, [this] { cmdRotate(1); });
    connect(buttonFlipV, &QToolButton::clicked, this, [this] { cmdFlip(1); });
    connect(buttonFlipH, &QToolButton::clicked, this, [this] { cmdFlip(0); });
    connect(buttonInvert, &QToolButton::clicked, this, &QuickLookPanel::cmdInvert);
    connect(buttonResize, &QToolButton::clicked, this, &QuickLookPanel::cmdResize);
    connect(buttonFormat, &QToolButton::clicked, this, &QuickLookPanel::cmdChageFormat);
    connect(buttonApply, &QToolButton::clicked, this, &QuickLookPanel::cmdApply);
    connect(buttonReset, &QToolButton::clicked, this, &QuickLookPanel::cmdReset);
}

QString QuickLookPanel::titleText() const { return title->text(); }

bool QuickLookPanel::canSaveExtension(const QString& ext)
{
    static const QStringList saved = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                      QStringLiteral("bmp"), QStringLiteral("icns")};
    // Compared in lower case, so "JPG" counts as "jpg".
    return saved.contains(ext.toLower());
}

// Puts the tools into the state for a freshly shown item: hidden unless the extension is a
// picture's, with Apply and Reset off until edited turns them on. Resize and Format depend on the
// host alone.
void QuickLookPanel::showTools(const QString& path)
{
    buttonApply->setEnabled(false);
    buttonReset->setEnabled(false);
    const bool picture = isImageExtension(pathExtension(path));
    for (QWidget* tool : std::initializer_list<QWidget*>{lblRotate, lblFlip, buttonRotateL, buttonRotateR, buttonFlipV,
                                                         buttonFlipH, buttonInvert, buttonResize, buttonFormat,
                                                         buttonApply, buttonReset})
        tool->setVisible(picture);
    const bool dialogs = host_->hasImageDialogs();
    buttonResize->setEnabled(dialogs);
    buttonFormat->setEnabled(dialogs);
}

void QuickLookPanel::setItemPath(const QString& path)
{
    if (path.isEmpty()) {
        cmdClose();
        return;
    }
    showTools(path);
    imageView->hide();
    myView->show();
    // The view's own path is compared, not _itemPath, because the overload with a picture sets
    // _itemPath while leaving the view empty. On a match _imageBuf stays, so the next tool
    // continues from the earlier edits although Apply and Reset are off again.
    if (_viewQL->itemPath() == path)
        return;
    title->setText(titleStringForPath(path));
    _viewQL->setItemPath(path);
    _imageBuf = QImage();
    // cmdReset passes _itemPath itself as the path, so the member must not be cleared or changed
    // before this last use of the parameter.
    _itemPath = path;
}

void QuickLookPanel::setItemPath(const QString& path, const QImage& image)
{
    if (path.isEmpty()) {
        cmdClose();
        return;
    }
    showTools(path);
    myView->hide();
    imageView->setImage(image);
    imageView->show();
    title->setText(titleStringForPath(path));
    // Emptying the preview view makes a later setItemPath with this same path load the file,
    // instead of returning early as already shown.
    _viewQL->setItemPath(QString());
    // The given picture is only displayed. The tools start from the file at the path, which
    // loadImageBuf reads when it finds the buffer null.
    _imageBuf = QImage();
    _itemPath = path;
}

void QuickLookPanel::cmdClose()
{
    _imageBuf = QImage();
    _itemPath.clear();
    title->clear();
    _viewQL->setItemPath(QString());
    imageView->setImage(QImage());
    hide();
}

void QuickLookPanel::cmdOpen()
{
    // A given picture has no item to open.
    const QString item = _viewQL->itemPath();
    if (!item.isEmpty() && myView->isVisible())
        openWithWorkspace(item);
    // Uses _itemPath, so the window closes for a movie or sound even when a given picture stands
    // in for it.
    const QString ext = pathExtension(_itemPath);
    if (isMovieExtension(ext) || isAudioExtension(ext))
        cmdClose();
}

// Reads the source picture the first time a tool needs it and keeps it for the following ones. A
// failed read leaves the buffer null, so the tool does nothing and the next one tries again.
bool QuickLookPanel::loadImageBuf()
{
    if (_imageBuf.isNull())
        _imageBuf = imageWithPath(_itemPath);
    return !_imageBuf.isNull();
}

// Takes over the result of a tool: shows it and makes it the base of the next edit. A null image
// means the operation failed, and then the view, the buffer and the buttons stay as they were.
void QuickLookPanel::edited(const QImage& image)
{
    if (image.isNull())
        return;
    myView->hide();
    imageView->setImage(image);
    imageView->show();
    _imageBuf = image;
    // Apply saves under the item's own extension, which only some formats
    // can be written as; Format converts the others.
    buttonApply->setEnabled(canSaveExtension(pathExtension(_itemPath)));
    buttonReset->setEnabled(true);
}

void QuickLookPanel::cmdRotate(int tag)
{
    if (loadImageBuf())
        edited(rotateImage(_imageBuf, tag != 0));
}

void QuickLookPanel::cmdFlip(int tag)
{
    if (loadImageBuf())
        edited(flipImage(_imageBuf, tag != 0));
}

void QuickLookPanel::cmdInvert()
{
    if (loadImageBuf())
        edited(invertImage(_imageBuf));
}

void QuickLookPanel::cmdApply()
{
    // The method can be called without the button, so the button's state is checked here too; it
    // tells whether there is an edit that can be written under the item's extension.
    if (_imageBuf.isNull() || !buttonApply->isEnabled())
        return;
    saveImageAndGo(_imageBuf, uniqueFilePath(_itemPath));
}

void QuickLookPanel::cmdReset()
{
    // The view's path has to be emptied first, or setItemPath would find the same path and return
    // before loading the file again and dropping the edits.
    _viewQL->setItemPath(QString());
    _imageBuf = QImage();
    setItemPath(_itemPath);
}

void QuickLookPanel::cmdResize()
{
    if (!host_->hasImageDialogs() || !loadImageBuf())
        return;
    const qint64 widthSrc = _imageBuf.width();
    const qint64 heightSrc = _imageBuf.height();
    // The buffer is what gets resized, so the dialog is given the size after earlier edits; a
    // quarter turn of a 640x480 picture makes that 480x640.
    const std::optional<ResizeChoice> choice = host_->runResizePanel(this, widthSrc, heightSrc);
    if (!choice)
        return;
    qint64 width = choice->width;
    qint64 height = choice->height;
    if (choice->percentage) {
        // Integer division rounds down: 333 pixels at 50 percent become 166. A thin side can reach
        // 0, such as 5 pixels at 10 percent, and is raised to 1 below.
        width = widthSrc * choice->percent / 100;
        height = heightSrc * choice->percent / 100;
    }
    const QImage resized = resizeImage(_imageBuf, QSize(int(qMax<qint64>(width, 1)), int(qMax<qint64>(height, 1))));
    if (resized.isNull())
        return;
    const QString ext = pathExtension(_itemPath);
    // For "/a/b.png" the wanted name is "/a/b-resize.png". The smaller or larger picture goes only
    // to the file; _imageBuf keeps its size.
    saveImageAndGo(resized, uniqueFilePath(QStringLiteral("%1-resize.%2").arg(withoutExtension(_itemPath), ext)));
}

void QuickLookPanel::cmdChageFormat()
{
    if (!host_->hasImageDialogs() || !loadImageBuf())
        return;
    const std::optional<qint64> format = host_->runFormatPanel(this);
    if (!format)
        return;
    // The new extension alone selects the format that is written. Edits made so far are included,
    // since the buffer is saved.
    const QString target = QStringLiteral("%1.%2").arg(withoutExtension(_itemPath), extensionOfFormat(*format));
    saveImageAndGo(_imageBuf, uniqueFilePath(target));
}

// Creates the file under a free name, so on success an empty file exists that the caller must fill
// or remove; writeReserved does both. Only a name already taken is tried again, up to
// kReserveAttempts times; any other error, such as a missing folder, ends it at once.
std::optional<QString> QuickLookPanel::reserveOutput(const QString& q)
{
    QString candidate = q;
    for (int attempt = 0; attempt < kReserveAttempts; ++attempt) {
        const int error = platform::createNewFile(candidate);
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            return std::nullopt;
        // Taken since the name was chosen: the next free one.
        candidate = uniqueFilePath(q);
    }
    return std::nullopt;
}

// Expects a path that reserveOutput has just created: on failure the file at that path is deleted.
bool QuickLookPanel::writeReserved(const QImage& image, const QString& path)
{
    if (saveAsImageWithName(image, path))
        return true;
    platform::removeNewFile(path);
    return false;
}

// Saves beside the source when that place is writable, otherwise where the user chooses. A
// cancelled dialog, a failed reservation or a failed write ends it without touching the list.
void QuickLookPanel::saveImageAndGo(const QImage& image, const QString& savePath)
{
    if (isWritableLocation(savePath)) {
        const std::optional<QString> reserved = reserveOutput(savePath);
        if (!reserved || !writeReserved(image, *reserved))
            return;
        // The reserved name is selected, not savePath, since the two differ when the first name
        // was taken. The reload is asked for first because the file is new to the list.
        if (FileViewController* view = host_->fileViewController()) {
            view->refresh();
            view->selectItem(pathtext::lastComponent(*reserved));
        }
        return;
    }
    QFileDialog panel(window(), tr("Save As"), pathtext::joinPath(homeDirectory(), QStringLiteral("Pictures")));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setLabelText(QFileDialog::Accept, tr("Save"));
    panel.setWindowModality(Qt::WindowModal);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    QString chosen = panel.selectedFiles().first();
    // The format follows the extension, so a name typed without one takes that of savePath:
    // "photo" becomes "photo.png" for a PNG. This must come before the search for a free name.
    if (pathExtension(chosen).isEmpty())
        chosen += QLatin1Char('.') + pathExtension(savePath);
    // A chosen name that exists already is not overwritten; the exclusive creation fails on it and
    // another name is used.
    const std::optional<QString> reserved = reserveOutput(uniqueFilePath(chosen));
    if (!reserved || !writeReserved(image, *reserved))
        return;
    if (FileViewController* view = host_->fileViewController()) {
        QString folder = *reserved;
        // Cuts the file name off: "/home/a.png" gives "/home". For "/a.png" the last slash is at
        // 0, and the minimum of 1 keeps the root "/" instead of an empty path.
        folder.truncate(qMax<qsizetype>(folder.lastIndexOf(QLatin1Char('/')), 1));
        view->chDir(folder);
        view->selectItem(pathtext::lastComponent(*reserved));
    }
    // The list may now stand in another folder, so the host is asked to preview the item under its
    // cursor.
    host_->showQuickLookSelectedItem(true);
}
