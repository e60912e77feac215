// The unified-diff parser: rows and block patches at a small and a large row limit.

#include "fuzz_support.h"
#include "model/diff/unified_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::prepareProcess();
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    UnifiedDiff::parseUnifiedDiffLines(text, 12);
    UnifiedDiff::parseUnifiedDiffLines(text, 1200);
    return 0;
}
