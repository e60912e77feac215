#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <utility>

// A text held as UTF-8: for the long, mostly ASCII texts that every listed thread keeps (its
// previews), half the memory of a QString. It turns into a QString where something reads it as
// text; copies share their bytes. Text that UTF-8 cannot hold (a lone surrogate) is kept as UTF-8
// writes it, replaced.
class Utf8Text
{
public:
    Utf8Text() = default;
    Utf8Text(const QString &text) // NOLINT(google-explicit-constructor): a QString is a text
        : Utf8Text(QStringView(text))
    { }
    Utf8Text(QStringView text) // NOLINT(google-explicit-constructor)
        : m_utf8(text.toUtf8())
    {
        m_utf8.squeeze(); // the conversion leaves room for three bytes per character
    }

    // Bytes that are valid UTF-8 (as a JSON parser that validates gives them), kept as they are.
    static Utf8Text fromUtf8(QByteArray utf8)
    {
        Utf8Text text;
        text.m_utf8 = std::move(utf8);
        return text;
    }

    const QByteArray &utf8() const { return m_utf8; }
    QString toString() const { return QString::fromUtf8(m_utf8); }
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)

    bool isEmpty() const { return m_utf8.isEmpty(); }

    friend bool operator==(const Utf8Text &, const Utf8Text &) = default;
    friend bool operator==(const Utf8Text &a, const QString &b)
    {
        return QAnyStringView::equal(QUtf8StringView(a.m_utf8), b);
    }
    friend bool operator==(const Utf8Text &a, QStringView b)
    {
        return QAnyStringView::equal(QUtf8StringView(a.m_utf8), b);
    }
    friend size_t qHash(const Utf8Text &text, size_t seed = 0) { return qHash(text.m_utf8, seed); }

private:
    QByteArray m_utf8;
};
