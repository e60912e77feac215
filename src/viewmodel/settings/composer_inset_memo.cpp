#include "viewmodel/settings/composer_inset_memo.h"

#include <cmath>

namespace ComposerInsetMemo {

double remembered()
{
    return Preferences::instance().value(Preferences::composerInsetHeight);
}

void store(double height)
{
    if (height < minimum || height > maximum)
        return;
    if (std::abs(height - remembered()) > 1)
        Preferences::instance().set(Preferences::composerInsetHeight, height);
}

} // namespace ComposerInsetMemo
