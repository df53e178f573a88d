#include "util/MessageBox.h"

#include "util/SvgImage.h"
#include "util/WindowExtensions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// The layout size of the box: the message field and the image before the box
// grows with its text.
constexpr int kFieldWidth = 360;
constexpr int kFieldHeight = 48;
constexpr int kImageSide = 64;
constexpr int kButtonWidth = 96;
// The field's inset around its text, 2 points on each side.
constexpr int kTextInset = 4;

// Lays out plain text; wrapWidth <= 0 keeps each line whole. Line breaks in
// the text always break. Long words (paths without blanks) break anywhere
// once they do not fit.
QSizeF layoutText(QTextLayout& layout, qreal wrapWidth)
{
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal width = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e7);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(width, y);
}

QString withLineSeparators(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The message field: a label (so screen readers read it) that draws its
// plain text wrapped at word boundaries, or anywhere inside a long word.
class MessageText : public QLabel {
public:
    explicit MessageText(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    static QSizeF measure(const QString& text, const QFont& font, qreal wrapWidth)
    {
        QTextLayout layout(withLineSeparators(text), font);
        return layoutText(layout, wrapWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QTextLayout layout(withLineSeparators(text()), font());
        layoutText(layout, width() - kTextInset);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        layout.draw(&painter, QPointF(kTextInset / 2, kTextInset / 2));
    }
};

QImage renderSvg(const QString& resource, qreal devicePixelRatio)
{
    QImage image = renderSvgImage(resource, static_cast<int>(std::ceil(kImageSide * devicePixelRatio)));
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage scaledForBox(const QImage& image, qreal devicePixelRatio)
{
    const int side = static_cast<int>(std::ceil(kImageSide * devicePixelRatio));
    QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QString imageNameForIcon(int icon)
{
    switch (icon) {
    case MsgBoxIconError: return QStringLiteral("mb_error");
    case MsgBoxIconWarning: return QStringLiteral("mb_warn");
    case MsgBoxIconQuestion: return QStringLiteral("mb_question");
    case MsgBoxIconSuccess: return QStringLiteral("mb_ok");
    default: return QStringLiteral("mb_info");
    }
}

// Runs a request on the main thread and waits there for the answer; on the
// main thread itself the box runs at once.
int runOnMainThread(MsgBoxInfo& info, bool overActiveWindow)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return 0;
    auto run = [&info, overActiveWindow]() {
        if (overActiveWindow)
            info.wnd = QApplication::activeWindow();
        MessageBox::MsgBoxInThread(info);
    };
    if (QThread::currentThread() == app->thread())
        run();
    else
        QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
    return info.retCode;
}

} // namespace

int runMessageBox(int icon, const QString& title, const QString& message, int type, int defaultButton)
{
    MsgBoxInfo info;
    info.icon = icon;
    info.title = title;
    info.message = message;
    info.type = type;
    info.defaultButton = defaultButton;
    return runOnMainThread(info, true);
}

int runMessageBoxWithImage(const QImage& image, const QString& title, const QString& message, int type,
                           int defaultButton)
{
    MsgBoxInfo info;
    info.icon = MsgBoxIconInformation;
    info.title = title;
    info.message = message;
    info.type = type;
    info.defaultButton = defaultButton;
    info.iconImage = image;
    return runOnMainThread(info, true);
}

int runMessageBoxInWindow(QWidget* parent, int icon, const QString& title, const QString& message, int type,
                          int defaultButton, const QImage& image)
{
    MsgBoxInfo info;
    info.wnd = parent;
    info.icon = icon;
    info.title = title;
    info.message = message;
    info.type = type;
    info.defaultButton = defaultButton;
    info.iconImage = image;
    return runOnMainThread(info, false);
}

MessageBox::MessageBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageBox"));
    image = new QLabel(this);
    image->setFixedSize(kImageSide, kImageSide);
    image->setAlignment(Qt::AlignCenter);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    message = new MessageText(this);
    message->setObjectName(QStringLiteral("message"));
    auto* messageArea = new QScrollArea(this);
    messageArea->setObjectName(QStringLiteral("messageArea"));
    messageArea->setFrameShape(QFrame::NoFrame);
    messageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    messageArea->setFocusPolicy(Qt::NoFocus);
    messageArea->setWidget(message);
    messageArea->setWidgetResizable(false);
    messageArea->viewport()->setAutoFillBackground(false);
    message->setAutoFillBackground(false);

    buttonOK = new QPushButton(this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    for (QPushButton* button : {buttonOK, buttonCancel}) {
        // The default role moves only by this box's own rules, never with focus.
        button->setAutoDefault(false);
        button->setMinimumWidth(kButtonWidth);
        button->installEventFilter(this);
    }
    connect(buttonOK, &QPushButton::clicked, this, &MessageBox::cmdOK);
    connect(buttonCancel, &QPushButton::clicked, this, &MessageBox::cmdCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buttonOK);
    buttons->addWidget(buttonCancel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(messageArea, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

int MessageBox::runBox(QWidget* parent, const QString& caption, int icon, const QString& titleText,
                       const QString& messageText, int type, int defaultButton, const QImage& iconImage)
{
    setWindowTitle(caption);
    wnd = parent;
    title->setText(titleText);
    message->setText(messageText);

    if (type == MsgBoxTypeOKCancel) {
        buttonOK->setText(tr("OK"));
        buttonCancel->setText(tr("CANCEL"));
    } else if (type == MsgBoxTypeYesNo) {
        buttonOK->setText(tr("Yes"));
        buttonCancel->setText(tr("No"));
    } else {
        // One button: "OK" stands where the second button would.
        buttonOK->setText(tr("OK"));
        buttonCancel->setText(tr("CANCEL"));
        buttonCancel->hide();
    }
    buttonOK->setAccessibleName(buttonOK->text());
    buttonCancel->setAccessibleName(buttonCancel->text());

    setDefaultButton(defaultButton ? buttonOK : buttonCancel);

    const qreal ratio = (parent ? parent->devicePixelRatioF() : devicePixelRatioF());
    const QImage picture = iconImage.isNull() ? renderSvg(QStringLiteral(":/images/%1.svg").arg(imageNameForIcon(icon)), ratio)
                                              : scaledForBox(iconImage, ratio);
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture));

    sizeToMessage();
    centerIn(this, parent);
    // However the parent lies, the buttons stay on the screen.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QRect frame = frameGeometry();
        move(std::clamp(frame.x(), available.left(), std::max(available.left(), available.right() - frame.width() + 1)),
             std::clamp(frame.y(), available.top(), std::max(available.top(), available.bottom() - frame.height() + 1)));
    }
    // exec answers what done() passed on, retCode, and 0 should the box be
    // deleted with its parent while it runs; no member is read after it.
    return exec();
}

void MessageBox::sizeToMessage()
{
    auto* area = findChild<QScrollArea*>(QStringLiteral("messageArea"));
    const QFont font = message->font();
    const QString text = message->text();

    // The box around the field at its layout size.
    area->setFixedSize(kFieldWidth, kFieldHeight);
    message->setFixedSize(kFieldWidth, kFieldHeight);
    layout()->activate();
    const QSize chrome = sizeHint() - QSize(kFieldWidth, kFieldHeight);

    QScreen* screen = wnd ? wnd->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // A few points for the window frame the desktop adds around the box.
    constexpr int kFrameAllowance = 16;
    const int maxFieldWidth = std::max(kFieldWidth, available.width() - chrome.width() - kFrameAllowance);
    const int maxFieldHeight = std::max(kFieldHeight, available.height() - chrome.height() - kFrameAllowance);

    // Grow by what the text needs beyond the field, in whole points.
    const QSizeF natural = MessageText::measure(text, font, 0);
    int fieldWidth = kFieldWidth + std::max(0, static_cast<int>(natural.width() + kTextInset - kFieldWidth));
    int textHeight = static_cast<int>(natural.height() + kTextInset);
    if (fieldWidth > maxFieldWidth) {
        // Wider than the screen allows: wrap at the widest field that fits.
        fieldWidth = maxFieldWidth;
        textHeight = static_cast<int>(std::ceil(MessageText::measure(text, font, fieldWidth - kTextInset).height())) + kTextInset;
    }
    int fieldHeight = kFieldHeight + std::max(0, textHeight - kFieldHeight);
    int textWidth = fieldWidth;
    if (fieldHeight > maxFieldHeight) {
        // Taller than the screen: the field scrolls, and its text wraps beside the scroll bar.
        fieldHeight = maxFieldHeight;
        textWidth = fieldWidth - area->verticalScrollBar()->sizeHint().width();
        textHeight = static_cast<int>(std::ceil(MessageText::measure(text, font, textWidth - kTextInset).height())) + kTextInset;
    }
    area->setFixedSize(fieldWidth, fieldHeight);
    message->setFixedSize(textWidth, std::max(textHeight, fieldHeight));
    layout()->activate();
    adjustSize();
}

void MessageBox::MsgBoxInThread(MsgBoxInfo& info)
{
    QWidget* parent = info.wnd ? info.wnd->window() : nullptr;
    // On the heap: a parent window that goes away while the box runs takes
    // its child box with it.
    QPointer<MessageBox> box = new MessageBox(parent);
    info.retCode = box->runBox(parent, info.title, info.icon, info.title, info.message, info.type,
                               info.defaultButton, info.iconImage);
    delete box.data();
}

QImage MessageBox::imageForIcon(int icon)
{
    return renderSvg(QStringLiteral(":/images/%1.svg").arg(imageNameForIcon(icon)), 1.0);
}

void MessageBox::cmdOK()
{
    retCode = 1;
    done(1);
}

void MessageBox::cmdCancel()
{
    retCode = 0;
    done(0);
}

void MessageBox::done(int)
{
    QDialog::done(static_cast<int>(retCode));
    if (wnd) {
        QWidget* parent = wnd->window();
        parent->raise();
        parent->activateWindow();
    }
}

void MessageBox::setDefaultButton(QPushButton* button)
{
    buttonOK->setDefault(false);
    buttonCancel->setDefault(false);
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
}

bool MessageBox::moveDefaultButton(int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    if (buttonCancel->isHidden())
        return true; // a one-button box has nowhere to move: the key is ignored
    setDefaultButton(focusWidget() == buttonCancel ? buttonOK : buttonCancel);
    return true;
}

void MessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (moveDefaultButton(event->key())) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool MessageBox::eventFilter(QObject* watched, QEvent* event)
{
    // A focused button would move the focus on arrow keys itself.
    if (event->type() == QEvent::KeyPress && (watched == buttonOK || watched == buttonCancel)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            && moveDefaultButton(key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
