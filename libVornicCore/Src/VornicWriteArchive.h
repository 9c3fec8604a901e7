#pragma once

#include "VornicArchiveBase.h"

namespace Vornic
{

class CVornicArchive;

// Writes the primitives of a .sim file. The file at the path is replaced when the archive is
// closed (or destroyed) after a complete write; after a failed primitive or Abandon() the
// previous file stays.
class CVornicWriteArchive : public CVornicArchiveBase
{
public:
	explicit CVornicWriteArchive(CVornicString path);
	~CVornicWriteArchive() override;

	bool PerformReadWriteInt(unsigned int& value) override;
	bool PerformReadWriteBool(bool& value) override;
	bool PerformReadWriteDouble(double& value) override;
	bool PerformReadWriteChar(unsigned char& value) override;
	bool PerformReadWriteString(CVornicString& value) override;
	bool PerformReadWriteBytes(unsigned char* data, size_t size) override;

	void CloseFile();
	// The save failed: closing discards what was written.
	void Abandon();

private:
	CVornicArchive* m_file;
};

} // namespace Vornic
