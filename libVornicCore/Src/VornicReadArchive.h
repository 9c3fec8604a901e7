#pragma once

#include "VornicArchiveBase.h"

namespace Vornic
{

class CVornicArchive;

// Reads the primitives of a .sim file from its first byte; the progress total is the file length.
class CVornicReadArchive : public CVornicArchiveBase
{
public:
	explicit CVornicReadArchive(CVornicString path);
	~CVornicReadArchive() override;

	bool PerformReadWriteInt(unsigned int& value) override;
	bool PerformReadWriteBool(bool& value) override;
	bool PerformReadWriteDouble(double& value) override;
	bool PerformReadWriteChar(unsigned char& value) override;
	bool PerformReadWriteString(CVornicString& value) override;
	bool PerformReadWriteBytes(unsigned char* data, size_t size) override;
	const unsigned char* PeekBytes(size_t& available) override;
	bool SkipBytes(size_t size) override;
	uint64_t ProgressPosition() override;
	uint64_t RemainingBytes() override;

	int64_t FileLength() const;

private:
	CVornicArchive* m_file;
};

} // namespace Vornic
