#pragma once
// What thumbnail mode keeps per file view: its widgets, made on first use,
// and its loader with the items it works on. Private to the file view's
// thumbnail files.
#include "panes/FileViewController.h"
#include "panes/ImageBrowserView.h"

#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QThread>
#include <vector>

struct FileViewController::ThumbnailState {
    ~ThumbnailState()
    {
        delete thumbnailBar.data();
        delete viewStack.data();
        delete imageView.data();
        delete txtSelItemInfo.data();
        delete slider.data();
    }

    QPointer<ImageBrowserView> imageView;
    QPointer<QStackedWidget> viewStack;
    QPointer<QWidget> thumbnailBar;
    QPointer<QLabel> txtSelItemInfo;
    QPointer<QSlider> slider;
    QPointer<QThread> threadThumbnail;
    // The items the next loader works on, handed over under this lock.
    QMutex itemsLock;
    std::vector<std::shared_ptr<FileData>> itemsLateLoad;
    // Held by a loader for its whole run.
    QMutex runLock;
};
