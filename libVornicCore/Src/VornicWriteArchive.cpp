#include "VornicWriteArchive.h"

#include "VornicArchive.h"

#include <algorithm>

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

// The ints' little-endian bytes, a slice at a time.
bool CVornicWriteArchive::PerformReadWriteInts(unsigned int* values, size_t count)
{
	constexpr size_t kSlice = 16384;
	unsigned char bytes[kSlice * 4];
	for (size_t done = 0; done < count;)
	{
		const size_t n = std::min(kSlice, count - done);
		for (size_t i = 0; i < n; ++i)
		{
			const unsigned int v = values[done + i];
			bytes[4 * i] = static_cast<unsigned char>(v);
			bytes[4 * i + 1] = static_cast<unsigned char>(v >> 8);
			bytes[4 * i + 2] = static_cast<unsigned char>(v >> 16);
			bytes[4 * i + 3] = static_cast<unsigned char>(v >> 24);
		}
		if (!m_file->WriteBytes(bytes, n * 4))
			return false;
		done += n;
	}
	return true;
}

} // namespace Vornic
