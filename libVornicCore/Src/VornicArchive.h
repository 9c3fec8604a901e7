#pragma once

#include "VornicString.h"

#include <OpenNurbsLite/ON_BinaryArchive.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Vornic
{

// The binary file of the archive primitives over an open handle.
class CVornicON_BinaryFile : public ON_BinaryFile
{
public:
	CVornicON_BinaryFile(ON_ArchiveMode mode, FILE* file);
	~CVornicON_BinaryFile() override;
};

// A file handle wrapped in the binary file that moves the primitives. A file opened for reading is
// read whole when it is opened and its primitives come from memory. A file opened for writing
// is written beside its path under a temporary name and renamed over the path only by Finish();
// closing or destroying it unfinished, or finishing after a failed write, removes the temporary
// file and leaves the previous file as it was.
class CVornicArchive
{
public:
	CVornicArchive(CVornicString path, bool read, bool binary);
	~CVornicArchive();

	CVornicArchive(const CVornicArchive&) = delete;
	CVornicArchive& operator=(const CVornicArchive&) = delete;

	void OpenFile(CVornicString path, bool read, bool binary);
	void CloseFile();
	// Publishes a file opened for writing: flushes and closes it and renames it over the path.
	// False, with the previous file kept, when a write failed, the flush or rename failed, the
	// write was abandoned or no file is open for writing.
	bool Finish();
	// Makes a later Finish() fail; the written bytes are discarded.
	void Abandon();

	bool IsOpen() const;
	uint64_t CurrentPosition() const;
	int64_t FileLength() const;
	uint64_t RemainingBytes() const;

	bool WriteInt(unsigned int value);
	bool WriteBool(bool value);
	bool WriteDouble(double value);
	bool WriteChar(unsigned char value);
	bool WriteString(CVornicString value);
	bool ReadInt(unsigned int* value);
	bool ReadBool(bool* value);
	bool ReadDouble(double* value);
	bool ReadChar(unsigned char* value);
	bool ReadString(CVornicString* value);
	bool WriteBytes(const unsigned char* data, size_t size);
	bool ReadBytes(unsigned char* data, size_t size);
	// Reading: the file's bytes from the position on, and moving past some of them.
	const unsigned char* PeekBytes(size_t& available) const;
	bool SkipBytes(size_t size);

private:
	bool Track(bool ok);

	class CFileBytes;

	// The file's binary file when writing, the file's bytes when reading.
	ON_BinaryArchive* m_binaryFile = nullptr;
	// m_binaryFile when reading.
	CFileBytes* m_bytes = nullptr;
	FILE* m_file = nullptr;
	int64_t m_length = 0;
	bool m_writing = false;
	bool m_failed = false;
	std::string m_targetPath;
	std::string m_temporaryPath;
};

} // namespace Vornic
