/*
 * One static instance of the run-wide values; reset restores every default.
 */
#include "SharedValues.h"

bool SharedValues::isOrdinaryUser() const
{
    return userRight == OrdinaryUserRight;
}

void SharedValues::reset()
{
    *this = SharedValues();
}

SharedValues &shared()
{
    static SharedValues values;
    return values;
}
