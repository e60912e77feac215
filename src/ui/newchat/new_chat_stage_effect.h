#pragma once

#include "ui/newchat/new_chat_handoff_effects.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The hero's implosion or the transcript's ejection for QML: set the progress, apply the scale
// (about the top-centre anchor, 25 points below the top), the blur and the opacity.
class NewChatStageEffect : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(double blurRadius READ blurRadius NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    Q_PROPERTY(double anchorDepth READ anchorDepth CONSTANT)

public:
    enum class Kind { HeroImplosion, TranscriptEjection };
    Q_ENUM(Kind)

    using QObject::QObject;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    double scale() const { return view().scale; }
    double blurRadius() const { return view().blurRadius; }
    double opacity() const { return view().opacity; }
    double anchorDepth() const { return NewChatHandoffEffects::anchorDepth; }

Q_SIGNALS:
    void changed();

private:
    NewChatHandoffEffects::ScaledView view() const;

    Kind m_kind = Kind::HeroImplosion;
    double m_progress = 0;
};
