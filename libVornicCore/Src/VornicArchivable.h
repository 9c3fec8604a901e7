#pragma once

namespace Vornic
{

class CVornicArchiveBase;

// Root of every class that can be stored in an archive: one entry point that applies the version
// gate and then reads or writes the object's fields.
class CVornicArchivable
{
public:
	virtual ~CVornicArchivable();

	virtual bool ArchiveReadWrite(CVornicArchiveBase& archive);
	virtual bool ReadFromArchive(CVornicArchiveBase* archive);
	virtual bool WriteIntoArchive(CVornicArchiveBase* archive);
};

} // namespace Vornic
