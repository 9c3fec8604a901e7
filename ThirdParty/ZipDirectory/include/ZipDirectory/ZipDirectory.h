// The directory of a zip archive, read and checked before any entry is: where each entry's bytes
// lie, inside the archive, and no two entries sharing bytes (a directory that names the same data
// many times unpacks to many times what arrived). Every zip reader of the system reads an archive
// through here first, and bounds what an entry may inflate to with MaxInflatedSize. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZipDirectory
{
	struct FEntry
	{
		std::string Name;
		uint16_t Flags = 0;
		uint16_t Method = 0;
		uint32_t Crc = 0;
		uint64_t CompressedSize = 0;
		uint64_t UncompressedSize = 0;
		// Offsets from the start of the file, bytes in front of the archive included.
		uint64_t HeaderOffset = 0;
		// Where the entry's data starts; 0 while its local header is unread.
		uint64_t DataOffset = 0;
	};

	// The largest central directory read (a real one of 100,000 entries takes about 10 MB).
	constexpr uint64_t MaxDirectoryBytes = 128ull * 1024 * 1024;
	// What an entry may inflate to: MaxInflateRatio times its compressed bytes, and never less than
	// InflateAllowanceBytes. The real files measured (models, textures, scenes, texts) stay under
	// 200 to 1; a run of one repeated byte reaches deflate's limit of about 1030 to 1.
	constexpr uint64_t MaxInflateRatio = 400;
	constexpr uint64_t InflateAllowanceBytes = 1024 * 1024;

	// The bounds a reader holds an archive to: the constants above, unless the reader's settings
	// give others (the viewer's do; the showroom keeps these).
	struct FBounds
	{
		uint64_t MaxDirectoryBytes = ZipDirectory::MaxDirectoryBytes;
		uint64_t MaxInflateRatio = ZipDirectory::MaxInflateRatio;
		uint64_t InflateAllowanceBytes = ZipDirectory::InflateAllowanceBytes;
	};

	struct FDirectory
	{
		// In directory order.
		std::vector<FEntry> Entries;
		// Where the central directory starts, from the start of the file.
		uint64_t DirectoryOffset = 0;
		// The bounds it was read within, which its entries are held to.
		FBounds Bounds;
	};

	enum class EResult
	{
		Ok,
		// No end record: not a zip archive.
		NotZip,
		// A record that does not fit the archive or the format.
		Damaged,
		// A central directory beyond the bounds' MaxDirectoryBytes.
		TooLarge,
		// Two entries' bytes overlap, or an entry's reach into the directory.
		SharedData,
	};
	// A short text of the result for a log line or an error ("its entries share their data").
	const char* Describe(EResult Result);

	// What an entry of CompressedSize bytes may inflate to within the bounds.
	uint64_t MaxInflatedSize(uint64_t CompressedSize, const FBounds& Bounds = FBounds());
	// Whether every entry declares no more than MaxInflatedSize of its compressed bytes, within the
	// bounds the directory was read with.
	bool InflatesWithinBound(const FDirectory& Directory);

	// Reads Size bytes at Offset into Out; false when they cannot all be read.
	using FReadAt = std::function<bool(uint64_t Offset, void* Out, size_t Size)>;

	// Reads the end record (zip64 too), the central directory and every entry's local header, as the
	// system's zip library finds them, and checks that no entries share bytes.
	EResult Read(uint64_t ArchiveSize, const FReadAt& ReadAt, FDirectory& Out, const FBounds& Bounds = FBounds());
	// The same over an archive held in memory: a plain function of bytes.
	EResult ReadBytes(const uint8_t* Data, size_t Size, FDirectory& Out, const FBounds& Bounds = FBounds());
	EResult ReadFile(const std::string& Path, FDirectory& Out, const FBounds& Bounds = FBounds());

	// Count central directory records from Data (the directory, which starts at DirectoryOffset of
	// the file), without the local headers: each entry's data offset stays 0, and the check for
	// shared bytes takes the smallest span each record allows.
	EResult ReadCentralDirectory(const uint8_t* Data, size_t Size, uint64_t Count, uint64_t DirectoryOffset, FDirectory& Out,
		const FBounds& Bounds = FBounds());

	// Whether two entries share bytes: each spans from its local header to the end of its data (while
	// its local header is unread, to the smallest end its record allows), and no span reaches into
	// another or past the start of the central directory.
	bool HasSharedData(const FDirectory& Directory);
}
