#pragma once
// Folder sizes as find(1) adds them up, to check our own walks against.
#include <QString>

// The sum of `find <folder> -xdev -mindepth 1 ! -type d -printf '%s\n'`:
// every file, link and device below the folder by its own size, on the
// folder's device.
quint64 sizeByFind(const QString& folder);
