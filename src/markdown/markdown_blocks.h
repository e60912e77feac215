#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The line patterns of message markdown's blocks, and the class of a fenced code block. Each
// recogniser gives what the dialect's pattern gives for the raw line (its "whitespace" is space,
// tab, line feed, vertical tab, form feed and CR), in time linear in the line.
namespace MarkdownBlocks {

struct Heading {
    int level = 0; // 1 to 6
    QStringView text;
};

// Up to three whitespace characters, one to six "#", whitespace, the text (trailing whitespace
// dropped; trailing "#" marks kept).
std::optional<Heading> heading(QStringView line);

// Three or more of the same character among "-", "*", "_", with nothing around them but whitespace.
bool isRule(QStringView line);

// Up to three whitespace characters, ">", one optional whitespace character: the rest.
std::optional<QStringView> quoteText(QStringView line);

enum class ListKind { Unordered, Ordered };

// A list item line at any indentation: whitespace, a marker ("-", "*", "+", or digits and "."),
// whitespace, the text. Columns count a tab to the next multiple of four.
struct ListItem {
    ListKind kind = ListKind::Unordered;
    qsizetype leading = 0; // whitespace characters before the marker
    qsizetype indent = 0; // columns before the marker
    qsizetype contentIndent = 0; // columns before the text: where a nested item's marker may start
    int number = 0; // an ordered item's number as written (up to nine digits); 0 for a bullet
    QStringView text;
};
std::optional<ListItem> listItem(QStringView line);

// Up to three whitespace characters, "-", "*" or "+", whitespace: the item's text.
std::optional<QStringView> unorderedItemText(QStringView line);

// Up to three whitespace characters, digits, ".", whitespace: the item's text.
std::optional<QStringView> orderedItemText(QStringView line);

// The finished blocks of one conversion, one after the other with a line feed between them.
class BlockOutput
{
public:
    explicit BlockOutput(qsizetype expectedSize) { m_html.reserve(expectedSize); }
    // The buffer to append the next block to, after the line feed that ends the previous one.
    QString &next()
    {
        if (!m_html.isEmpty())
            m_html += u'\n';
        return m_html;
    }
    QString take() { return std::move(m_html); }

private:
    QString m_html;
};

// The class suffix of a code block from its fence info ("JavaScript" gives "javascript", "c++"
// gives "c", "js title=x" gives "js-title-x"); also the language the highlighter gets.
QString codeLanguageClass(QStringView fenceInfo);

} // namespace MarkdownBlocks
