#pragma once

#include "viewmodel/composer/model_picker_source.h"
#include "viewmodel/composer/model_selection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The model wheel picker's state, made by its model selection (ModelSelection::wheelPicker): which
// source and model have the focus, the model last focused in each source, the Favorites snapshot,
// and the commits. Turning a wheel or pressing an arrow key moves the focus, and a newly focused
// model is committed at once unless it is the selected one or its provider must sign in again. The
// view sets `expanded` as it opens and closes. Reads the favourites and recents settings and
// follows their changes from anywhere in the process. GUI thread only.
class ModelWheelPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model selection's (ModelSelection::wheelPicker)")
    Q_PROPERTY(ModelSelection *selection READ selection WRITE setSelection NOTIFY changed)
    // The host's open flag: each opening starts at the selected model and its provider.
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

    // The source strip: maps with "sourceId", "title", "provider" (empty for Favorites),
    // "isShortlist" and "needsAttention".
    Q_PROPERTY(QVariantList sources READ sourceEntries NOTIFY changed)
    Q_PROPERTY(int focusedSourceIndex READ focusedSourceIndex NOTIFY changed)
    Q_PROPERTY(QString focusedSourceID READ focusedSourceID NOTIFY changed)
    Q_PROPERTY(QString focusedSourceTitle READ focusedSourceTitle NOTIFY changed)
    Q_PROPERTY(bool focusedSourceIsShortlist READ focusedSourceIsShortlist NOTIFY changed)
    // The model wheel: maps with "modelId", "label", "provider" and "inShortlist".
    Q_PROPERTY(QVariantList models READ modelEntries NOTIFY modelListChanged)
    // The ids of the listed models; a new value replaces the model wheel.
    Q_PROPERTY(QString modelListIdentity READ modelListIdentity NOTIFY modelListChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY changed)
    Q_PROPERTY(bool hasFocusedModel READ hasFocusedModel NOTIFY changed)
    Q_PROPERTY(QString focusedModelLabel READ focusedModelLabel NOTIFY changed)
    Q_PROPERTY(bool isFocusedStarred READ isFocusedStarred NOTIFY changed)
    // What an empty list shows: the provider's prompt (a sign-in button) or the Favorites hint.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The footer: its identity, and either the sign-in link's provider and title or the caption.
    Q_PROPERTY(QString footerIdentity READ footerIdentity NOTIFY changed)
    Q_PROPERTY(QString footerSignInProvider READ footerSignInProvider NOTIFY changed)
    Q_PROPERTY(QString footerSignInTitle READ footerSignInTitle NOTIFY changed)
    Q_PROPERTY(QString footerCaption READ footerCaption NOTIFY changed)
    Q_PROPERTY(bool showsConfigure READ showsConfigure NOTIFY changed)
    // -1 after a move to the left, +1 after one to the right: the side the model wheel spins in from.
    Q_PROPERTY(int sourceTravel READ sourceTravel NOTIFY changed)
    Q_PROPERTY(int commitSequence READ commitSequence NOTIFY commitSequenceChanged)

public:
    explicit ModelWheelPickerState(QObject *parent = nullptr);

    ModelSelection *selection() const { return m_selection; }
    void setSelection(ModelSelection *selection);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // Remembers the focused model for its source (as the picker starts).
    void rememberFocusedModel();

    QList<ModelPickerSource> sources() const;
    ModelPickerSource focusedSource() const { return m_focusedSource; }
    std::optional<QString> focusedModelID() const { return m_focusedModelID; }
    QList<ClaudeModelOption> sourceModels(const ModelPickerSource &source) const;
    std::optional<ClaudeModelOption> focusedModel() const;
    const QStringList &shortlistSnapshot() const { return m_shortlistSnapshot; }

    QVariantList sourceEntries() const;
    int focusedSourceIndex() const;
    QString focusedSourceID() const { return m_focusedSource.id(); }
    QString focusedSourceTitle() const { return m_focusedSource.title(); }
    bool focusedSourceIsShortlist() const { return m_focusedSource.isShortlist(); }
    QVariantList modelEntries() const;
    QString modelListIdentity() const;
    int focusedIndex() const;
    bool hasFocusedModel() const { return focusedModel().has_value(); }
    QString focusedModelLabel() const;
    bool isFocusedStarred() const;
    QString emptyText() const;
    QString footerIdentity() const;
    QString footerSignInProvider() const;
    QString footerSignInTitle() const;
    QString footerCaption() const;
    bool showsConfigure() const { return m_focusedSource.provider == AIProvider::KimiModal; }
    int sourceTravel() const { return m_sourceTravel; }
    int commitSequence() const { return m_commitSequence; }

    // The source strip settled on a source; the model wheel settled on a model.
    Q_INVOKABLE void selectSourceAt(int index);
    Q_INVOKABLE void focusModelAt(int index);
    void selectSource(const ModelPickerSource &source);
    void focusModel(const ClaudeModelOption &model);
    // Stars or unstars the focused model. Favorites lists it once the user enters that source again.
    Q_INVOKABLE void toggleFavorite();
    // A key press while the picker has the keyboard; true when handled. Collapsed, every key is
    // passed on.
    Q_INVOKABLE bool handleKey(int key, const QString &text);

Q_SIGNALS:
    void changed();
    void expandedChanged();
    void modelListChanged();
    void commitSequenceChanged();
    // The model should become the selected one.
    void committed(const QString &modelID);
    // Return, or a click on the resting model: the user is done choosing.
    void doneRequested();
    // Escape: the picker should close.
    void collapseRequested();

private:
    void resetFocusToSelection();
    void commitIfNeeded(const ClaudeModelOption &model);
    void followSelectedModel();
    void readStoredLists();
    void setFocus(const ModelPickerSource &source, const std::optional<QString> &modelID);

    QPointer<ModelSelection> m_selection;
    bool m_expanded = false;
    ModelPickerSource m_focusedSource = ModelPickerSource::of(AIProvider::Claude);
    std::optional<QString> m_focusedModelID;
    int m_sourceTravel = 1;
    QHash<QString, QString> m_lastModelBySource; // by source id
    QStringList m_shortlistSnapshot;
    int m_commitSequence = 0;
    QString m_favoritesRaw;
    QString m_recentsRaw;
    QString m_listedIdentity;
};
