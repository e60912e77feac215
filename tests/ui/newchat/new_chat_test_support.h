#pragma once

#include "ui/newchat/project_folder_chooser.h"

#include <QWindow>

// A folder chooser that asks no one: the test answers in its place.
class FakeFolderChooser : public ProjectFolderChooser
{
public:
    void chooseFolder(QWindow *window, Completion done) override
    {
        askedOver = window;
        ++askCount;
        m_done = std::move(done);
    }

    bool isAsking() const { return bool(m_done); }
    void answer(const std::optional<QString> &path) { std::exchange(m_done, {})(path); }

    QWindow *askedOver = nullptr;
    int askCount = 0;

private:
    Completion m_done;
};
