#pragma once

#include "VornicArchiveBase.h"

namespace Vornic
{

class CVornicArchive;

// Writes the primitives of a .sim file. The file at the path is replaced only by a successful
// Finish(); closing or destroying the archive unfinished, a failed primitive or Abandon() keep
// the previous file.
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
	bool PerformReadWriteInts(unsigned int* values, size_t count) override;

	// Closes the file; what was written is discarded unless Finish() published it.
	void CloseFile();
	// Publishes the written file over the path; false (the previous file kept) when any write
	// failed or the file could not be completed. Later writes fail.
	bool Finish();
	// The save failed: a later Finish() fails and what was written is discarded.
	void Abandon();

private:
	CVornicArchive* m_file;
};

} // namespace Vornic
