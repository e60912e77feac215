#pragma once

// The skills library's state as its views name it: the library's face and the two sections' lists,
// made in C++ by the window's parts (src/viewmodel/skills/).

#include "viewmodel/skills/skill_list_model.h"
#include "viewmodel/skills/skills_library_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct SkillsLibraryViewModelForeign {
    Q_GADGET
    QML_FOREIGN(SkillsLibraryViewModel)
    QML_NAMED_ELEMENT(SkillsLibraryViewModel)
    QML_UNCREATABLE("Provided by the window's parts")
};

struct SkillListModelForeign {
    Q_GADGET
    QML_FOREIGN(SkillListModel)
    QML_NAMED_ELEMENT(SkillListModel)
    QML_UNCREATABLE("Provided by SkillsLibraryViewModel")
};
