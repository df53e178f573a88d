// Another program for the tests of the real window: a small window whose
// press starts a drag of the URI list given on the command line, the way a
// desktop's file manager drags files ("text/uri-list" only). The window's
// title is the first argument; it prints the drop's result on a line of its
// own ("copy", "link", "move" or "none") after each drag.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <cstdio>

namespace {

class Source : public QLabel {
public:
    explicit Source(QByteArray uris) : uris_(std::move(uris))
    {
        setText(QStringLiteral("drag me"));
        setAlignment(Qt::AlignCenter);
        resize(220, 160);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), uris_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        const char* name = result == Qt::CopyAction   ? "copy"
                           : result == Qt::LinkAction ? "link"
                           : result == Qt::MoveAction ? "move"
                                                      : "none";
        std::printf("%s\n", name);
        std::fflush(stdout);
    }

private:
    QByteArray uris_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QByteArray uris;
    for (int i = 2; i < argc; ++i)
        uris += QByteArray(argv[i]) + "\r\n";
    Source source(uris);
    source.setWindowTitle(QString::fromLocal8Bit(argc > 1 ? argv[1] : "drag source"));
    source.move(0, 0);
    source.show();
    return app.exec();
}
