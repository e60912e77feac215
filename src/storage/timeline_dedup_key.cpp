#include "storage/timeline_dedup_key.h"

#include "storage/transcript_text.h"

QString timelineDedupKey(QStringView text)
{
    return TranscriptText::normalizedComparisonText(text);
}
