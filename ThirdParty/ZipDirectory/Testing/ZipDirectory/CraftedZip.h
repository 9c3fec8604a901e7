// Zip archives made byte by byte for tests: local entries (header and data, stored or deflated)
// and directory records that may point at any of them, so that a test can make an archive whose
// entries share their data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZipDirectoryTesting
{
	class FCraftedZip
	{
	public:
		// Adds a local header and its data; returns the local entry's index.
		int AddLocal(const std::string& Name, const std::string& Content, bool bDeflate = true);
		// Lists an entry named Name in the directory that points at local entry Local (a name of
		// the local entry's length, as the zip library wants).
		void List(const std::string& Name, int Local);
		// Adds a local entry and lists it under its own name.
		void Add(const std::string& Name, const std::string& Content, bool bDeflate = true) { List(Name, AddLocal(Name, Content, bDeflate)); }
		// Adds and lists a stored entry of Content whose local header and directory record both
		// declare DeclaredSize bytes instead: an archive that promises more (or less) than it holds.
		void AddDeclared(const std::string& Name, const std::string& Content, uint64_t DeclaredSize);
		// The archive: the local entries, the directory and its end record.
		std::string Bytes() const;
		bool Write(const std::string& Path) const;
		// Writes the directory in the zip64 form: its records' sizes and offsets in zip64 blocks, and
		// a zip64 end record with its locator before the end record.
		bool bZip64 = false;

	private:
		int AddRecord(const std::string& Name, const std::string& Data, uint16_t Method, uint32_t Crc, uint64_t UncompressedSize);
		struct FLocal
		{
			uint64_t Offset = 0;
			uint16_t Method = 0;
			uint32_t Crc = 0;
			uint64_t CompressedSize = 0;
			uint64_t UncompressedSize = 0;
		};
		std::string Body;
		std::vector<FLocal> Locals;
		std::vector<std::pair<std::string, int>> Listed;
	};

	// Three directory entries ("a.bin", "b.bin", "c.bin") that all point at one local entry of
	// InflatedSize zero bytes, deflated: a few kilobytes that unpack to three times InflatedSize.
	std::string SharedDataZip(size_t InflatedSize);
}
