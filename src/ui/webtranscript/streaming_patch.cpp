#include "ui/webtranscript/streaming_patch.h"

#include "ui/webtranscript/transcript_document.h"

using namespace Qt::StringLiterals;

namespace StreamingPatch {

QString patchPrefix()
{
    return uR"((function () {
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
    window.cvPatchStreamingMessage()"_s;
}

QString patchSuffix()
{
    return uR"();
  }
  if (snapshot && window.cvApplyStreamingPatchScrollPolicy) {
    window.cvApplyStreamingPatchScrollPolicy(snapshot);
  } else if (nearBottom) {
    window.scrollTo(0, document.body.scrollHeight);
  }
  if (window.cvNotifyScrollState) {
    window.cvNotifyScrollState();
  }
})();)"_s;
}

QString reportingDrawn(const QString &script, int generation)
{
    return u"try {\n"_s + script
        + u"\n} finally {\n  if (window.cvReportPatchDrawn) { window.cvReportPatchDrawn(%1); }\n}"_s.arg(generation);
}

QString patchScript(const ChatMessage &message, const MessageContentHtml::RenderSettings &settings)
{
    const QString row = TranscriptDocument::messageRowHTML(message, true, std::nullopt, false, settings);
    return patchPrefix() + TranscriptDocument::scriptLiteral(row) + patchSuffix();
}

} // namespace StreamingPatch
