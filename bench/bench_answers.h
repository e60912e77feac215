#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Assistant answers for the markdown benchmarks.
namespace BenchAnswers {

using namespace Qt::StringLiterals;

// Assistant answers shaped like the agents write them: headings, prose with inline code, bold text,
// links and file paths, lists, fenced code in several languages, tables with number columns, quotes
// and now and then a visualisation. Deterministic for a given seed.
class AnswerWriter
{
public:
    explicit AnswerWriter(quint32 seed)
        : m_random(seed)
    { }

    QString answer()
    {
        QString text;
        const int blocks = 6 + pick(10);
        for (int b = 0; b < blocks; ++b) {
            switch (pick(10)) {
            case 0:
                text += u"## "_s + sentence(3) + u"\n\n"_s;
                break;
            case 1:
            case 2:
                text += list();
                break;
            case 3:
            case 4:
                text += code();
                break;
            case 5:
                text += table();
                break;
            case 6:
                text += u"> "_s + sentence(12) + u"\n\n"_s;
                break;
            case 7:
                text += pick(8) == 0 ? visualisation() : paragraph();
                break;
            default:
                text += paragraph();
                break;
            }
        }
        return text;
    }

private:
    int pick(int n) { return static_cast<int>(m_random.bounded(n)); }

    QString word()
    {
        static const QStringList words{ u"the"_s, u"parser"_s, u"keeps"_s, u"state"_s, u"between"_s, u"tokens"_s,
            u"so"_s, u"nested"_s, u"calls"_s, u"work"_s, u"now"_s, u"and"_s, u"each"_s, u"request"_s, u"returns"_s,
            u"a"_s, u"result"_s, u"with"_s, u"its"_s, u"error"_s, u"handled"_s, u"once"_s, u"in"_s, u"one"_s,
            u"place"_s, u"which"_s, u"makes"_s, u"the"_s, u"tests"_s, u"simpler"_s };
        switch (pick(14)) {
        case 0:
            return u"`"_s + identifier() + u"()`"_s;
        case 1:
            return u"**"_s + words[pick(words.size())] + u" "_s + words[pick(words.size())] + u"**"_s;
        case 2:
            return u"`src/"_s + identifier() + u".cpp:"_s + QString::number(pick(900) + 1) + u"`"_s;
        case 3:
            return identifier();
        case 4:
            return pick(4) == 0 ? u"[the docs](https://example.com/docs/"_s + identifier() + u"#usage)"_s
                                : u"*"_s + words[pick(words.size())] + u"*"_s;
        default:
            return words[pick(words.size())];
        }
    }

    QString identifier()
    {
        static const QStringList parts{ u"parse"_s, u"token"_s, u"stream"_s, u"buffer"_s, u"read"_s, u"line"_s,
            u"state"_s, u"render"_s, u"key"_s };
        return parts[pick(parts.size())] + u'_' + parts[pick(parts.size())];
    }

    QString sentence(int words)
    {
        QString text = u"When"_s;
        for (int w = 0; w < words; ++w)
            text += u' ' + word();
        return text + u'.';
    }

    QString paragraph()
    {
        QString text;
        const int lines = 1 + pick(3);
        for (int l = 0; l < lines; ++l)
            text += sentence(10 + pick(20)) + u' ' + sentence(8 + pick(12)) + u'\n';
        return text + u'\n';
    }

    QString list()
    {
        QString text;
        const bool ordered = pick(2) == 0;
        const int items = 2 + pick(6);
        for (int i = 0; i < items; ++i)
            text += (ordered ? QString::number(i + 1) + u". "_s : u"- "_s) + sentence(6 + pick(14)) + u'\n';
        return text + u'\n';
    }

    QString code()
    {
        static const std::pair<const char16_t *, const char16_t *> samples[] = {
            { u"swift",
                u"struct Parser {\n    var tokens: [Token] = []\n    // Keeps its state between calls.\n    mutating "
                u"func "
                u"next() throws -> Token? {\n        guard let first = tokens.first else { return nil }\n        "
                u"tokens.removeFirst()\n        return first\n    }\n}\n" },
            { u"python",
                u"def parse(lines):\n    \"\"\"Parse the lines into records.\"\"\"\n    records = []\n    for i, line "
                u"in enumerate(lines):\n        if not line.strip():  # skip blanks\n            continue\n        "
                u"records.append(Record(i, line.split(':', 1)))\n    return records\n" },
            { u"ts",
                u"export async function load(path: string): Promise<Config> {\n  const text = await readFile(path, "
                u"'utf8');\n  const config = JSON.parse(text) as Config;\n  if (config.version < 2) {\n    throw new "
                u"Error(`old config: ${path}`);\n  }\n  return config;\n}\n" },
            { u"rust",
                u"impl Buffer {\n    pub fn push(&mut self, bytes: &[u8]) -> usize {\n        let n = "
                u"bytes.len().min(0x1000 "
                u"- self.len);\n        self.data[self.len..self.len + n].copy_from_slice(&bytes[..n]);\n        "
                u"self.len += "
                u"n;\n        n\n    }\n}\n" },
            { u"bash",
                u"for f in src/*.cpp; do\n  if grep -q \"TODO\" \"$f\"; then\n    echo \"$f\"  # listed\n  "
                u"fi\ndone\n" },
            { u"json",
                u"{\n  \"name\": \"corvane\",\n  \"version\": 3,\n  \"enabled\": true,\n  \"ratio\": 0.75\n}\n" },
            { u"go",
                u"func (s *Server) Handle(w http.ResponseWriter, r *http.Request) {\n\tctx := r.Context()\n\tif err := "
                u"s.serve(ctx, w); err != nil {\n\t\thttp.Error(w, err.Error(), 500)\n\t}\n}\n" },
        };
        const auto &[language, body] = samples[pick(std::size(samples))];
        return u"```"_s + QString::fromUtf16(language) + u'\n' + QString::fromUtf16(body) + u"```\n\n"_s;
    }

    QString table()
    {
        QString text = u"| File | Lines | Change | Time |\n|---|---:|:---:|---:|\n"_s;
        const int rows = 2 + pick(6);
        for (int r = 0; r < rows; ++r)
            text += u"| `src/"_s + identifier() + u".cpp` | "_s + QString::number(pick(2000)) + u" | +"_s
                + QString::number(pick(90)) + u"% | "_s + QString::number(pick(900)) + u" ms |\n"_s;
        return text + u'\n';
    }

    QString visualisation()
    {
        return u"```viz\n<div id=\"chart\"></div>\n<script>\nconst data = [3, 7, 4, 9];\ncv.el('svg', { width: 320, "
               "height: 120 }, document.getElementById('chart'));\n</script>\n```\n\n"_s;
    }

    QRandomGenerator m_random;
};

inline QStringList answers(qint64 totalBytes)
{
    AnswerWriter writer(20261216);
    QStringList list;
    qint64 bytes = 0;
    while (bytes < totalBytes) {
        list.append(writer.answer());
        bytes += list.last().toUtf8().size();
    }
    return list;
}

} // namespace BenchAnswers
