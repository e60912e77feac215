#include "ui/newchat/new_chat_space_field.h"

NewChatSpaceField &NewChatSpaceField::instance()
{
    static NewChatSpaceField *field = new NewChatSpaceField;
    return *field;
}

void NewChatSpaceField::begin()
{
    ++m_holders;
    Q_EMIT began();
}

void NewChatSpaceField::end()
{
    if (m_holders == 0)
        return;
    --m_holders;
    Q_EMIT ended();
}
