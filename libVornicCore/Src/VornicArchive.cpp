#include "VornicArchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace Vornic
{

CVornicON_BinaryFile::CVornicON_BinaryFile(ON_ArchiveMode mode, FILE* file)
	: ON_BinaryFile(mode, file)
{
}

CVornicON_BinaryFile::~CVornicON_BinaryFile() = default;

// The bytes of a file read whole, read as the file would be: a read that runs past the end takes
// what is left and fails.
class CVornicArchive::CFileBytes : public ON_BinaryArchive
{
public:
	CFileBytes(std::unique_ptr<unsigned char[]> bytes, size_t size)
		: ON_BinaryArchive(ON_ArchiveMode::read)
		, m_bytes(std::move(bytes))
		, m_size(size)
	{
	}

	uint64_t CurrentPosition() const override { return m_position; }
	const unsigned char* Peek(size_t& available) const
	{
		available = m_size - m_position;
		return m_bytes.get() + m_position;
	}
	bool Skip(size_t size)
	{
		if (size > m_size - m_position)
			return false;
		m_position += size;
		return true;
	}

protected:
	bool WriteBytes(const void*, size_t) override { return false; }
	bool ReadBytes(void* data, size_t size) override
	{
		const size_t taken = std::min(size, m_size - m_position);
		if (taken > 0)
			std::memcpy(data, m_bytes.get() + m_position, taken);
		m_position += taken;
		return taken == size;
	}
	uint64_t RemainingBytes() const override { return m_size - m_position; }

private:
	std::unique_ptr<unsigned char[]> m_bytes;
	size_t m_size;
	size_t m_position = 0;
};

CVornicArchive::CVornicArchive(CVornicString path, bool read, bool binary)
{
	OpenFile(path, read, binary);
}

CVornicArchive::~CVornicArchive()
{
	CloseFile();
}

void CVornicArchive::OpenFile(CVornicString path, bool read, bool binary)
{
	CloseFile();
	const std::string utf8 = path.toStdString();
	if (utf8.empty())
		return;
	if (read)
	{
		// One read of the whole file: the primitives then cost no library call each.
		FILE* file = std::fopen(utf8.c_str(), binary ? "rb" : "rt");
		if (file == nullptr)
			return;
		long end = -1;
		if (std::fseek(file, 0, SEEK_END) == 0)
			end = std::ftell(file);
		// Filled by the read: not cleared first.
		std::unique_ptr<unsigned char[]> bytes;
		const size_t size = end >= 0 ? static_cast<size_t>(end) : 0;
		bool ok = end >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
		if (ok)
		{
			bytes.reset(new unsigned char[size]);
			ok = std::fread(bytes.get(), 1, size, file) == size;
		}
		std::fclose(file);
		if (!ok)
			return;
		m_length = end;
		m_bytes = new CFileBytes(std::move(bytes), size);
		m_binaryFile = m_bytes;
		return;
	}

	// The new content goes to a private temporary file in the target's folder, so that the
	// rename that publishes it stays on one file system.
	std::string temporary = utf8 + ".XXXXXX";
	const int fd = mkstemp(temporary.data());
	if (fd < 0)
		return;
	const mode_t mask = umask(0);
	umask(mask);
	fchmod(fd, 0666 & ~mask);
	m_file = fdopen(fd, binary ? "wb" : "w");
	if (m_file == nullptr)
	{
		close(fd);
		unlink(temporary.c_str());
		return;
	}
	m_writing = true;
	m_failed = false;
	m_targetPath = utf8;
	m_temporaryPath = temporary;
	m_binaryFile = new CVornicON_BinaryFile(ON_ArchiveMode::write, m_file);
}

void CVornicArchive::CloseFile()
{
	if (m_file != nullptr)
	{
		std::fclose(m_file);
		m_file = nullptr;
		// An unfinished write never replaces the file at the path.
		if (m_writing)
			unlink(m_temporaryPath.c_str());
	}
	delete m_binaryFile;
	m_binaryFile = nullptr;
	m_bytes = nullptr;
	m_length = 0;
	m_writing = false;
	m_failed = false;
	m_targetPath.clear();
	m_temporaryPath.clear();
}

bool CVornicArchive::Finish()
{
	if (m_file == nullptr || !m_writing)
		return false;
	bool ok = !m_failed && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
	ok = std::fclose(m_file) == 0 && ok;
	m_file = nullptr;
	if (ok && std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0)
		ok = false;
	if (!ok)
		unlink(m_temporaryPath.c_str());
	m_writing = false;
	CloseFile();
	return ok;
}

void CVornicArchive::Abandon()
{
	m_failed = true;
}

bool CVornicArchive::IsOpen() const
{
	return m_binaryFile != nullptr;
}

uint64_t CVornicArchive::CurrentPosition() const
{
	return m_binaryFile != nullptr ? m_binaryFile->CurrentPosition() : 0;
}

int64_t CVornicArchive::FileLength() const
{
	return m_length;
}

uint64_t CVornicArchive::RemainingBytes() const
{
	const uint64_t here = CurrentPosition();
	const uint64_t length = static_cast<uint64_t>(m_length);
	return here >= length ? 0 : length - here;
}

bool CVornicArchive::Track(bool ok)
{
	if (!ok && m_writing)
		m_failed = true;
	return ok;
}

bool CVornicArchive::WriteInt(unsigned int value)
{
	return m_binaryFile != nullptr && Track(m_binaryFile->WriteInt(value));
}

bool CVornicArchive::WriteBool(bool value)
{
	return m_binaryFile != nullptr && Track(m_binaryFile->WriteBool(value));
}

bool CVornicArchive::WriteDouble(double value)
{
	return m_binaryFile != nullptr && Track(m_binaryFile->WriteDouble(value));
}

bool CVornicArchive::WriteChar(unsigned char value)
{
	return m_binaryFile != nullptr && Track(m_binaryFile->WriteChar(value));
}

bool CVornicArchive::WriteString(CVornicString value)
{
	return m_binaryFile != nullptr && Track(m_binaryFile->WriteString(ON_wString(value.toStdWString())));
}

bool CVornicArchive::WriteBytes(const unsigned char* data, size_t size)
{
	return m_binaryFile != nullptr && m_writing && Track(m_binaryFile->WriteByteArray(data, size));
}

bool CVornicArchive::ReadBytes(unsigned char* data, size_t size)
{
	return m_binaryFile != nullptr && size <= RemainingBytes() && m_binaryFile->ReadByteArray(data, size);
}

const unsigned char* CVornicArchive::PeekBytes(size_t& available) const
{
	available = 0;
	return m_bytes != nullptr ? m_bytes->Peek(available) : nullptr;
}

bool CVornicArchive::SkipBytes(size_t size)
{
	return m_bytes != nullptr ? m_bytes->Skip(size) : size == 0;
}

bool CVornicArchive::ReadInt(unsigned int* value)
{
	return m_binaryFile != nullptr && m_binaryFile->ReadInt(value);
}

bool CVornicArchive::ReadBool(bool* value)
{
	return m_binaryFile != nullptr && m_binaryFile->ReadBool(value);
}

bool CVornicArchive::ReadDouble(double* value)
{
	return m_binaryFile != nullptr && m_binaryFile->ReadDouble(value);
}

bool CVornicArchive::ReadChar(unsigned char* value)
{
	return m_binaryFile != nullptr && m_binaryFile->ReadChar(value);
}

bool CVornicArchive::ReadString(CVornicString* value)
{
	if (m_binaryFile == nullptr || value == nullptr)
		return false;
	ON_wString text;
	if (!m_binaryFile->ReadString(text))
		return false;
	*value = CVornicString(text.Str());
	return true;
}

} // namespace Vornic
