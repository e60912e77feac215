#pragma once

#include "model/ai_provider.h"

#include <QString>
#include <QUuid>

// A request to the user to sign in to a provider again. Identified by `id`; the last four fields
// change while the re-authentication sheet is open.
struct ProviderAuthChallenge {
    // Where the failed sign-in was met.
    enum class Origin {
        Send, // while sending a message
        ModelSelection, // while choosing a model
        Session, // by a check of the provider's sign-in session
    };

    QUuid id;
    AIProvider provider = AIProvider::Claude;
    Origin origin = Origin::Send;
    QString detail; // explanation shown in the sheet
    QString pendingPrompt; // the message waiting to be sent once sign-in succeeds; empty when none
    bool isAwaitingLogin = false; // a sign-in started from the sheet is in progress
    QString statusNote;
    QString errorNote;

    bool operator==(const ProviderAuthChallenge &) const = default;
};
