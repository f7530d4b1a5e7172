#pragma once

#include "core/drawing/PrintFonts.h"
#include "core/settings/ItemTables.h"
#include "core/settings/StoredSettings.h"

#include <QString>

// The values the whole run shares: where the program was started, who is logged in, the print
// fonts and the run-time copies of the stored settings.
struct SharedValues {
    QString programFolder = QStringLiteral("null");
    QString userName;
    QString userRight;
    PrintFonts printFonts;
    StoredSettings settings;
    // Width factor of the receipt frame, from the resolution of the printer last prepared.
    double lineWidthFactor = 1.0;
    ItemTables::ChangeMarks itemChanges;

    bool isOrdinaryUser() const;
    void reset();
};

SharedValues &shared();

// The right text that makes a user an ordinary user; any other right is an administrator.
inline const QString OrdinaryUserRight = QStringLiteral("普通用户");
