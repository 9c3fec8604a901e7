/*
 * Gives archivable classes a default that succeeds without storing fields; from version 10000 on,
 * and if OnBegin agrees, the archive's direction picks the read or write hook.
 */
#include "VornicArchivable.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicArchivable::~CVornicArchivable() = default;

bool CVornicArchivable::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000)
		return true;
	if (!archive.OnBegin())
		return true;
	return archive.IsReaderArchive() ? ReadFromArchive(&archive) : WriteIntoArchive(&archive);
}

bool CVornicArchivable::ReadFromArchive(CVornicArchiveBase*)
{
	return true;
}

bool CVornicArchivable::WriteIntoArchive(CVornicArchiveBase*)
{
	return true;
}

} // namespace Vornic
