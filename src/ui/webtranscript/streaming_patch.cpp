#include "ui/webtranscript/streaming_patch.h"

#include "ui/webtranscript/transcript_document.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace StreamingPatch {

QString patchPrefix()
{
    return uR"((function (html) {
  if (html === null) return false;
  var snapshot = null;
  var nearBottom = false;
  try {
    if (window.cvCaptureStreamingPatchScrollState) {
      snapshot = window.cvCaptureStreamingPatchScrollState();
    } else if (window.cvIsNearBottom) {
      nearBottom = window.cvIsNearBottom(120);
    } else {
      nearBottom = document.body.scrollHeight - window.scrollY - window.innerHeight <= 120;
    }
  } catch (e) {}
  if (window.cvPatchStreamingMessage) {
    window.cvPatchStreamingMessage(html);
  }
  if (snapshot && window.cvApplyStreamingPatchScrollPolicy) {
    // The policy tells the window the scroll state itself.
    window.cvApplyStreamingPatchScrollPolicy(snapshot);
    return true;
  }
  if (nearBottom) {
    window.scrollTo(0, document.body.scrollHeight);
  }
  if (window.cvNotifyScrollState) {
    window.cvNotifyScrollState();
  }
  return true;
})()"_s;
}

QString patchSuffix()
{
    return u");"_s;
}

QString reportingDrawn(const QString &script, int generation)
{
    return u"try {\n"_s + script
        + u"\n} finally {\n  if (window.cvReportPatchDrawn) { window.cvReportPatchDrawn(%1); }\n}"_s.arg(generation);
}

QString rowHTML(const ChatMessage &message, const MessageContentHtml::RenderSettings &settings)
{
    return TranscriptDocument::messageRowHTML(message, true, std::nullopt, false, settings);
}

QString wholeRowScript(const QString &row, int generation)
{
    return patchPrefix()
        + u"(function (row) { if (window.cvKeepStreamingRow) window.cvKeepStreamingRow(%1, row); return row; })("_s.arg(
            generation)
        + TranscriptDocument::scriptLiteral(row) + u")"_s + patchSuffix();
}

QString changedEndScript(int base, qsizetype kept, QStringView tail, int generation)
{
    return patchPrefix() + u"(window.cvStreamingRowFrom ? window.cvStreamingRowFrom(%1, %2, "_s.arg(base).arg(kept)
        + TranscriptDocument::scriptLiteral(tail.toString()) + u", %1) : null)"_s.arg(generation) + patchSuffix();
}

qsizetype sharedStartLength(QStringView a, QStringView b)
{
    const qsizetype length = std::min(a.size(), b.size());
    // Whole blocks compared by memcmp first: rows share almost all of their length.
    constexpr qsizetype block = 2048;
    qsizetype shared = 0;
    while (shared + block <= length && std::memcmp(a.data() + shared, b.data() + shared, block * sizeof(QChar)) == 0)
        shared += block;
    while (shared < length && a[shared] == b[shared])
        ++shared;
    if (shared > 0 && a[shared - 1].isHighSurrogate())
        --shared;
    return shared;
}

} // namespace StreamingPatch
