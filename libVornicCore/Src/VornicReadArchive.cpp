#include "VornicReadArchive.h"

#include "VornicArchive.h"

namespace Vornic
{

CVornicReadArchive::CVornicReadArchive(CVornicString path)
	: CVornicArchiveBase(true)
	, m_file(new CVornicArchive(path, true, true))
{
	SetProgressTotal(static_cast<uint64_t>(m_file->FileLength()));
}

CVornicReadArchive::~CVornicReadArchive()
{
	delete m_file;
}

bool CVornicReadArchive::PerformReadWriteInt(unsigned int& value) { return m_file->ReadInt(&value); }
bool CVornicReadArchive::PerformReadWriteBool(bool& value) { return m_file->ReadBool(&value); }
bool CVornicReadArchive::PerformReadWriteDouble(double& value) { return m_file->ReadDouble(&value); }
bool CVornicReadArchive::PerformReadWriteChar(unsigned char& value) { return m_file->ReadChar(&value); }
bool CVornicReadArchive::PerformReadWriteString(CVornicString& value) { return m_file->ReadString(&value); }

uint64_t CVornicReadArchive::ProgressPosition()
{
	return m_file->CurrentPosition();
}

uint64_t CVornicReadArchive::RemainingBytes()
{
	return m_file->RemainingBytes();
}

int64_t CVornicReadArchive::FileLength() const
{
	return m_file->FileLength();
}

bool CVornicReadArchive::PerformReadWriteBytes(unsigned char* data, size_t size)
{
	return m_file->ReadBytes(data, size);
}

const unsigned char* CVornicReadArchive::PeekBytes(size_t& available)
{
	return m_file->PeekBytes(available);
}

bool CVornicReadArchive::SkipBytes(size_t size)
{
	return m_file->SkipBytes(size);
}

} // namespace Vornic
