#pragma once

#include <QObject>

// The new-chat stage's hold on the ambient sound bed (the "space field"): every bloom backdrop on
// screen holds it. The sound engine hears each hold begin and end and plays the bed while any is
// held. One for the process; GUI thread only.
class NewChatSpaceField : public QObject
{
    Q_OBJECT

public:
    static NewChatSpaceField &instance();

    void begin();
    void end();
    int holders() const { return m_holders; }

Q_SIGNALS:
    void began();
    void ended();

private:
    NewChatSpaceField() = default;
    int m_holders = 0;
};
