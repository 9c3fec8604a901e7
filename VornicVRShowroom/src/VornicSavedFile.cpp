/*
 * Writes bytes to a temporary file that replaces the target on commit, and moves a finished part
 * file over its target.
 */
#include "VornicSavedFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace VornicSavedFile
{

bool Save(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions))
	{
		file.cancelWriting();
		file.commit();
		return false;
	}
	// After cancelWriting, commit discards the temporary file and returns false, so a short write
	// leaves the target as it was.
	if (file.write(bytes) != bytes.size())
		file.cancelWriting();
	return file.commit();
}

QString PartFileOf(const QString& target)
{
	return target + ".part";
}

bool MoveIntoPlace(const QString& finished, const QString& target)
{
	// rename(2) replaces the target in one step; QFile::rename refuses an existing target.
	return std::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace VornicSavedFile
