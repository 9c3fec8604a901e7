#include "VornicWriteArchive.h"

#include "VornicArchive.h"

namespace Vornic
{

CVornicWriteArchive::CVornicWriteArchive(CVornicString path)
	: CVornicArchiveBase(false)
	, m_file(new CVornicArchive(path, false, true))
{
}

CVornicWriteArchive::~CVornicWriteArchive()
{
	delete m_file;
}

bool CVornicWriteArchive::PerformReadWriteInt(unsigned int& value) { return m_file->WriteInt(value); }
bool CVornicWriteArchive::PerformReadWriteBool(bool& value) { return m_file->WriteBool(value); }
bool CVornicWriteArchive::PerformReadWriteDouble(double& value) { return m_file->WriteDouble(value); }
bool CVornicWriteArchive::PerformReadWriteChar(unsigned char& value) { return m_file->WriteChar(value); }
bool CVornicWriteArchive::PerformReadWriteString(CVornicString& value) { return m_file->WriteString(value); }

void CVornicWriteArchive::CloseFile()
{
	m_file->CloseFile();
}

bool CVornicWriteArchive::Finish()
{
	return m_file->Finish();
}

void CVornicWriteArchive::Abandon()
{
	m_file->Abandon();
}

bool CVornicWriteArchive::PerformReadWriteBytes(unsigned char* data, size_t size)
{
	return m_file->WriteBytes(data, size);
}

} // namespace Vornic
