#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

#include <memory>

// Checks a model against Qt's rules for item models (QAbstractItemModelTester) for as long as it
// lives. Create it before the test feeds the model, so every change the model announces is checked;
// a broken rule fails the running test instead of only printing a warning.
class ItemModelTester
{
public:
    explicit ItemModelTester(QAbstractItemModel *model);
    ~ItemModelTester();
    ItemModelTester(const ItemModelTester &) = delete;
    ItemModelTester &operator=(const ItemModelTester &) = delete;

private:
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};
