#include "ui/richcontent/chat_markdown_text.h"

#include "markdown/markdown_links.h"
#include "messages/chat_attachment_image_cache.h"
#include "model/when_ready.h"
#include "platform/preferences.h"
#include "ui/effects/external_links.h"
#include "ui/richcontent/chat_markdown_view_rules.h"
#include "ui/richcontent/inline_code_chip.h"
#include "ui/richcontent/rich_content_clock.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Pictures in chat text are decoded at twice their widest drawing, for sharp high-density screens.
constexpr double picturePixelSize = 880;
constexpr auto deferredParseDelay = 90ms;

// The local file a markdown image's source names: an absolute path, "~/..." or a file URL. Relative
// paths and other schemes name none (the text has no folder to resolve them against, and remote
// pictures are not fetched).
std::optional<QString> localImagePath(const QString &source)
{
    QString path;
    if (source.startsWith("file:"_L1))
        path = QUrl(source).toLocalFile();
    else if (source.startsWith("~/"_L1))
        path = QDir::homePath() + source.sliced(1);
    else if (source.startsWith(u'/'))
        path = source;
    if (path.isEmpty() || !ChatAttachmentImageCache::isImageFilePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace

ChatMarkdownText::ChatMarkdownText(QObject *parent)
    : QObject(parent)
    , m_chips(new InlineCodeChipObject(this))
{
    m_look.bodyFont = QGuiApplication::font();
    m_look.textColor = Qt::white;
    m_look.linkColor = QColor(0x0a, 0x84, 0xff);
    const auto settingChanged = [this] {
        m_effective = ChatMarkdownViewRules::effectiveMarkdown(m_markdown, showImagesEnabled());
        restartPreparation();
        render();
    };
    connect(&Preferences::instance(), &Preferences::chatMarkdownEnabledChanged, this, settingChanged);
    connect(&Preferences::instance(), &Preferences::chatShowImagesChanged, this, settingChanged);
}

ChatMarkdownText::~ChatMarkdownText()
{
    m_preparation.cancel();
}

void ChatMarkdownText::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    if (m_document && m_document->textDocument()) {
        m_document->textDocument()->documentLayout()->registerHandler(InlineCodeChipObject::objectType, m_chips);
        m_written = Written::Nothing;
    }
    Q_EMIT documentChanged();
    render();
}

void ChatMarkdownText::setMarkdown(const QString &markdown)
{
    if (markdown == m_markdown)
        return;
    m_markdown = markdown;
    m_effective = ChatMarkdownViewRules::effectiveMarkdown(m_markdown, showImagesEnabled());
    Q_EMIT markdownChanged();
    restartPreparation();
    render();
}

void ChatMarkdownText::setTextColor(const QColor &color)
{
    if (color == m_look.textColor)
        return;
    m_look.textColor = color;
    // Light text means a dark background.
    m_look.darkAppearance = color.lightnessF() > 0.5;
    Q_EMIT lookChanged();
    render();
}

void ChatMarkdownText::setLinkColor(const QColor &color)
{
    if (color == m_look.linkColor)
        return;
    m_look.linkColor = color;
    Q_EMIT lookChanged();
    render();
}

void ChatMarkdownText::setFont(const QFont &font)
{
    if (font == m_look.bodyFont)
        return;
    m_look.bodyFont = font;
    Q_EMIT lookChanged();
    render();
}

void ChatMarkdownText::setAllowsDeferredRendering(bool allows)
{
    if (allows == m_allowsDeferredRendering)
        return;
    m_allowsDeferredRendering = allows;
    Q_EMIT allowsDeferredRenderingChanged();
    if (m_complete)
        refreshReadiness();
    render();
}

void ChatMarkdownText::setForcesPlain(bool forces)
{
    if (forces == m_forcesPlain)
        return;
    m_forcesPlain = forces;
    Q_EMIT forcesPlainChanged();
    restartPreparation();
    render();
}

void ChatMarkdownText::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (!m_active) {
        m_preparation.cancel();
        m_preparedID.clear();
        return;
    }
    if (!m_isRichTextReady)
        refreshReadiness();
    restartPreparation();
    render();
}

void ChatMarkdownText::componentComplete()
{
    m_complete = true;
    restartPreparation();
    render();
}

bool ChatMarkdownText::markdownEnabled() const
{
    return Preferences::instance().chatMarkdownEnabled();
}

bool ChatMarkdownText::showImagesEnabled() const
{
    return Preferences::instance().chatShowImages();
}

bool ChatMarkdownText::shouldDefer() const
{
    return ChatMarkdownViewRules::shouldDeferRichText(m_effective, markdownEnabled(), m_allowsDeferredRendering,
        ChatMarkdownParserCache::hasCachedMarkdown(m_effective));
}

void ChatMarkdownText::refreshReadiness()
{
    m_isRichTextReady = ChatMarkdownParserCache::hasCachedMarkdown(m_effective) || !shouldDefer();
}

// The preparation of the rich text, one per identity (text and settings): ready at once when the
// text is cached or needs no deferral, else after a 90 ms pause and the parse.
void ChatMarkdownText::restartPreparation()
{
    if (!m_complete)
        return;
    const QString id = ChatMarkdownViewRules::renderTaskID(m_effective, markdownEnabled(), showImagesEnabled());
    if (!m_active || m_forcesPlain) {
        m_preparation.cancel();
        m_preparedID.clear();
        return;
    }
    if (id == m_preparedID && m_preparation.isActive())
        return;
    m_preparation.cancel();
    m_preparedID = id;
    refreshReadiness();
    if (!shouldDefer())
        return;
    m_preparation = RichContentClock::clock().singleShot(deferredParseDelay, this, [this] {
        ChatMarkdownParserCache::warmMarkdown(m_effective);
        m_isRichTextReady = true;
        render();
    });
}

void ChatMarkdownText::render()
{
    const bool rich
        = markdownEnabled() && !m_forcesPlain && (m_isRichTextReady || !shouldDefer()) && !m_effective.isEmpty();
    m_showsRich = rich;
    QTextDocument *document = m_document ? m_document->textDocument() : nullptr;
    if (m_complete && document) {
        if (rich) {
            if (m_written != Written::Rich || m_writtenText != m_effective || !(m_writtenLook == m_look)) {
                const ChatMarkdownParserCache::Parsed parsed
                    = ChatMarkdownParserCache::parseChatMarkdownCached(m_effective);
                loadPictures(*parsed);
                ChatMarkdownDocumentWriter::writeRich(
                    *document, *parsed, m_look, [this](const QString &source) { return picture(source); });
                ++m_fullWrites;
            }
            m_written = Written::Rich;
        } else if (m_written == Written::Plain && m_writtenLook == m_look && m_effective.size() > m_writtenText.size()
            && m_effective.startsWith(m_writtenText)) {
            ChatMarkdownDocumentWriter::appendPlain(
                *document, QStringView(m_effective).sliced(m_writtenText.size()), m_look);
            ++m_appends;
        } else if (m_written != Written::Plain || m_writtenText != m_effective || !(m_writtenLook == m_look)) {
            ChatMarkdownDocumentWriter::writePlain(*document, m_effective, m_look);
            m_written = Written::Plain;
            ++m_fullWrites;
        }
        m_writtenText = m_effective;
        m_writtenLook = m_look;
    }
    if (m_showsRich != m_emittedRich || m_isRichTextReady != m_emittedReady) {
        m_emittedRich = m_showsRich;
        m_emittedReady = m_isRichTextReady;
        Q_EMIT contentChanged();
    }
}

void ChatMarkdownText::loadPictures(const ChatMarkdownDocument &markdown)
{
    for (const QString &source : ChatMarkdownDocumentWriter::imageSources(markdown)) {
        const std::optional<QString> path = localImagePath(source);
        if (!path || m_pictureLoads.contains(*path))
            continue;
        m_pictureLoads.insert(*path, true);
        thenWithin(this, ChatAttachmentImageCache::loadAttachmentPreviewImage(*path, picturePixelSize),
            [this, path = *path](const std::optional<QImage> &image) {
                if (!image) {
                    m_pictureLoads.insert(path, false);
                    return;
                }
                m_pictures.insert(path, *image);
                // The text is written again with the picture in place of its label.
                m_written = Written::Nothing;
                render();
            });
    }
}

std::optional<ChatTextPicture> ChatMarkdownText::picture(const QString &source)
{
    const std::optional<QString> path = localImagePath(source);
    const auto found = path ? m_pictures.constFind(*path) : m_pictures.cend();
    if (found == m_pictures.cend() || !m_document || !m_document->textDocument())
        return std::nullopt;
    const QUrl name(u"cv-picture:"_s + QString::number(qHash(*path), 16));
    m_document->textDocument()->addResource(QTextDocument::ImageResource, name, *found);
    return ChatTextPicture{ name, found->size() };
}

QString ChatMarkdownText::copiedText(int from, int to) const
{
    if (!m_document || !m_document->textDocument())
        return {};
    return ChatMarkdownDocumentWriter::copiedText(*m_document->textDocument(), from, to);
}

void ChatMarkdownText::copy(int from, int to) const
{
    if (from != to)
        QGuiApplication::clipboard()->setText(copiedText(from, to));
}

void ChatMarkdownText::openLink(const QString &href) const
{
    // A file link in an agent's answer is revealed in its folder, never handed to the desktop to
    // open: that could start a program the agent wrote.
    ExternalLinks::open(QUrl(MarkdownLinks::linkHref(href, QString())));
}
