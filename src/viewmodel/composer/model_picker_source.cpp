#include "viewmodel/composer/model_picker_source.h"

using namespace Qt::StringLiterals;

QString ModelPickerSource::id() const
{
    return provider ? rawValue(*provider) : u"shortlist"_s;
}

QString ModelPickerSource::title() const
{
    return provider ? providerDisplayName(*provider) : u"Favorites"_s;
}
