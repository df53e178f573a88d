#pragma once
// Finding a file view's row by its file name, as the tests name items.
#include "panes/FileViewController.h"

// The row of that file name (never ".."); null when there is none.
inline std::shared_ptr<FileData> rowNamed(const FileViewController& view, const QString& fileName)
{
    for (const auto& row : view.listFiles())
        if (!row->isUpDirectory() && row->getFileName() == fileName)
            return row;
    return nullptr;
}

// Its index, -1 when there is none.
inline qint64 indexOf(const FileViewController& view, const QString& fileName)
{
    const auto& rows = view.listFiles();
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i]->isUpDirectory() && rows[i]->getFileName() == fileName)
            return qint64(i);
    return -1;
}
