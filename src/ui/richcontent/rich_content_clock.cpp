#include "ui/richcontent/rich_content_clock.h"

namespace RichContentClock {

namespace {

Clock *testClock = nullptr;

} // namespace

Clock &clock()
{
    return testClock ? *testClock : Clock::system();
}

void setForTesting(Clock *clock)
{
    testClock = clock;
}

} // namespace RichContentClock
