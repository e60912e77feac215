#include "item_model_tester.h"
#include "ui/conversation/text_chunk_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString joined(const TextChunkModel &model)
{
    QStringList pieces;
    for (int row = 0; row < model.rowCount(); ++row)
        pieces.append(model.index(row).data(TextChunkModel::TextRole).toString());
    return pieces.join(u'\n');
}

// An answer of numbered lines, about 60 characters each.
QString answer(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += u"Line %1 of the answer, with a few words to make it longer.\n"_s.arg(i);
    return text;
}

} // namespace

TEST(TextChunkModel, StreamedTextChangesOnlyItsLastPiece)
{
    TextChunkModel model;
    ItemModelTester tester(&model);
    const QString full = answer(4000); // about 240 KB
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    for (qsizetype length = 0; length <= full.size(); length += 997) {
        const int rowsBefore = model.rowCount();
        changed.clear();
        model.setText(full.left(length));
        EXPECT_EQ(joined(model), full.left(length));
        for (const auto &call : std::as_const(changed))
            EXPECT_GE(call.at(0).toModelIndex().row(), rowsBefore - 1) << "an earlier piece changed";
    }
    model.setText(full);
    EXPECT_EQ(joined(model), full);
    EXPECT_GT(model.rowCount(), 100);
    for (int row = 0; row + 1 < model.rowCount(); ++row) {
        const qsizetype size = model.index(row).data(TextChunkModel::TextRole).toString().size();
        EXPECT_GE(size, TextChunkModel::minimumChunk);
        EXPECT_LE(size, TextChunkModel::maximumChunk);
    }
}

TEST(TextChunkModel, SplitsTextWithoutLineBreaksAtBlanksAndTakesReplacements)
{
    TextChunkModel model;
    ItemModelTester tester(&model);
    QString words;
    while (words.size() < 30000)
        words += u"word "_s;
    model.setText(words);
    EXPECT_GE(model.rowCount(), 4);
    QString rebuilt;
    for (int row = 0; row < model.rowCount(); ++row)
        rebuilt += model.index(row).data(TextChunkModel::TextRole).toString();
    EXPECT_EQ(rebuilt, words) << "pieces end after a blank and lose nothing";

    // One unbroken run of characters is cut at the maximum.
    model.setText(QString(20000, u'x'));
    EXPECT_EQ(model.index(0).data(TextChunkModel::TextRole).toString().size(), TextChunkModel::maximumChunk);

    // A text replaced by another (a new narrative), then emptied.
    model.setText(u"short"_s);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(joined(model), u"short"_s);
    model.setText({});
    EXPECT_EQ(model.rowCount(), 0);
}
