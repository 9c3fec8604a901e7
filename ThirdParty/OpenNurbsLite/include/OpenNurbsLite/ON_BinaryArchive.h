#pragma once

// Little-endian binary archive primitives without file header, chunks or checksums.
//   int      4 bytes, two's complement
//   bool     1 byte, 1 or 0
//   double   8 bytes, IEEE 754 binary64
//   char     1 byte
//   string   uint32 count n of UTF-16 code units including a terminating 0 (0 for the empty
//            string), then n units of 2 bytes

#include "ON_wString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

enum class ON_ArchiveMode
{
	read,
	write,
};

class ON_BinaryArchive
{
public:
	explicit ON_BinaryArchive(ON_ArchiveMode mode);
	virtual ~ON_BinaryArchive();

	ON_BinaryArchive(const ON_BinaryArchive&) = delete;
	ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;

	ON_ArchiveMode Mode() const;
	bool ReadMode() const;
	bool WriteMode() const;

	bool WriteInt(unsigned int value);
	bool WriteInt(int value);
	bool WriteBool(bool value);
	bool WriteDouble(double value);
	bool WriteChar(unsigned char value);
	// Code points above U+FFFF become surrogate pairs; invalid code points become U+FFFD.
	bool WriteString(const ON_wString& value);

	bool ReadInt(unsigned int* value);
	bool ReadInt(int* value);
	bool ReadBool(bool* value);
	bool ReadDouble(double* value);
	bool ReadChar(unsigned char* value);
	// The count is checked against the bytes that remain before anything is allocated; the text
	// ends at its first 0 unit; unpaired surrogates become U+FFFD. On failure value is unchanged.
	bool ReadString(ON_wString& value);

	// A run of raw bytes, the same bytes as that many chars one at a time.
	bool WriteByteArray(const void* data, size_t size) { return size == 0 || WriteBytes(data, size); }
	bool ReadByteArray(void* data, size_t size) { return size == 0 || ReadBytes(data, size); }

	virtual uint64_t CurrentPosition() const = 0;

protected:
	virtual bool WriteBytes(const void* data, size_t size) = 0;
	virtual bool ReadBytes(void* data, size_t size) = 0;
	// Bytes left to read; SIZE_MAX when unknown.
	virtual uint64_t RemainingBytes() const = 0;

private:
	ON_ArchiveMode m_mode;
};

// An archive over an open stdio file; the handle stays the caller's.
class ON_BinaryFile : public ON_BinaryArchive
{
public:
	ON_BinaryFile(ON_ArchiveMode mode, FILE* file);
	~ON_BinaryFile() override;

	uint64_t CurrentPosition() const override;

protected:
	bool WriteBytes(const void* data, size_t size) override;
	bool ReadBytes(void* data, size_t size) override;
	uint64_t RemainingBytes() const override;

private:
	FILE* m_file;
	uint64_t m_length = 0;
};

// An archive over a byte buffer: writing appends, reading consumes from the start.
class ON_BufferArchive : public ON_BinaryArchive
{
public:
	explicit ON_BufferArchive(ON_ArchiveMode mode, std::vector<unsigned char> bytes = {});
	~ON_BufferArchive() override;

	const std::vector<unsigned char>& Buffer() const;
	uint64_t CurrentPosition() const override;

protected:
	bool WriteBytes(const void* data, size_t size) override;
	bool ReadBytes(void* data, size_t size) override;
	uint64_t RemainingBytes() const override;

private:
	std::vector<unsigned char> m_bytes;
	size_t m_position = 0;
};
