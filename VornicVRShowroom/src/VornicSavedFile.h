#pragma once

// Files the user keeps are replaced whole or not at all: new content goes to a file beside the
// target, which then takes the target's place in one rename, so a failed save keeps the previous
// file. Writers that stream their content use QSaveFile themselves; downloads finish a part file
// and move it into place.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace VornicSavedFile
{

// Writes the bytes to path through a temporary file beside it. With permissions, the new file has
// them before any byte is written (an owner-only file never shows its content to others).
bool Save(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});

// The file beside target that a download fills before it moves into place.
QString PartFileOf(const QString& target);

// The finished file takes target's place in one step; when it cannot, target stays as it was.
bool MoveIntoPlace(const QString& finished, const QString& target);

} // namespace VornicSavedFile
