/*
 * Packs files into zip archives and reads them back, on top of minizip and zlib. Opening a handle
 * checks the archive's directory, a walk keeps the library and that directory in step, and the
 * entry it stands on is streamed in chunks through a sink into memory or a file. A sink that
 * returns false ends the stream, which is how size limits and the write budget take effect.
 * Protected entries pass the library raw and are enciphered or deciphered here. Writing builds a
 * temporary file beside the destination and renames it once the archive has closed without an
 * error.
 */
#include "VornicZipInside.h"

#include "Logging/LogMacros.h"
#include "Misc/LimitSetting.h"
#include "ZipDirectory/CheckedUnzip.h"

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicZip, Log, All);

namespace fs = std::filesystem;

namespace VornicZipLimits
{
// What the viewer's archives are held to (Engine.ini [VornicPackages]): ZipDirectory's bounds, and
// the largest entry read into memory.
const TLimitSetting<int64> MaxArchiveDirectoryBytes(TEXT("VornicPackages"), TEXT("MaxArchiveDirectoryBytes"), int64(ZipDirectory::MaxDirectoryBytes), 1);
const TLimitSetting<int64> MaxInflateRatio(TEXT("VornicPackages"), TEXT("MaxInflateRatio"), int64(ZipDirectory::MaxInflateRatio), 1);
const TLimitSetting<int64> InflateAllowanceBytes(TEXT("VornicPackages"), TEXT("InflateAllowanceBytes"), int64(ZipDirectory::InflateAllowanceBytes), 0);
// Defaults to 64 MiB. The last number, one below INT32_MAX, keeps an entry within the int32 sizes
// that ReadEntry casts to when it appends to its array.
const TLimitSetting<int64> MaxInMemoryEntryBytes(TEXT("VornicPackages"), TEXT("MaxInMemoryEntryBytes"), 64 * 1024 * 1024, 1, int64(INT32_MAX) - 1);
}

namespace
{
constexpr size_t ChunkSize = 64 * 1024;
// Entry names are at most 65535 bytes in the zip format.
constexpr size_t MaxNameBytes = 65535;
// Bit 11 of the general purpose flags: the name is UTF-8.
constexpr uLong Utf8NameFlag = 1u << 11;
// Version made by: Unix, format 3.0, so that the external attributes carry Unix modes.
constexpr uLong MadeByUnix = (3u << 8) | 30u;

std::string ToUtf8(const FString& Text)
{
	return std::string(TCHAR_TO_UTF8(*Text));
}

FString FromUtf8(const std::string& Text)
{
	return FString(UTF8_TO_TCHAR(Text.c_str()));
}

bool HasExtension(const std::string& Name, const std::string& ExtensionLower)
{
	// A dot counts only in the last path component: in "a.b/readme" the dot comes before the
	// slash, so the name has no extension. ExtensionLower must be lower-case and without its dot;
	// "Maps/Town.PAK" then matches "pak".
	const size_t Slash = Name.find_last_of("/\\");
	const size_t Dot = Name.find_last_of('.');
	if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
	{
		return false;
	}
	std::string Ext = Name.substr(Dot + 1);
	std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Ext == ExtensionLower;
}

std::string LowerAscii(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Text;
}

// Splits a safe entry name into its components (empty and "." parts dropped).
std::vector<std::string> SplitEntryName(const std::string& Name)
{
	// For example "a//./b/c.txt" gives "a", "b" and "c.txt". A ".." is kept as a part of its own,
	// so that IsSafeUtf8Name can see and refuse it.
	std::vector<std::string> Parts;
	std::string Current;
	for (char C : Name)
	{
		if (C == '/' || C == '\\')
		{
			if (!Current.empty() && Current != ".")
			{
				Parts.push_back(Current);
			}
			Current.clear();
		}
		else
		{
			Current.push_back(C);
		}
	}
	if (!Current.empty() && Current != ".")
	{
		Parts.push_back(Current);
	}
	return Parts;
}

// Applied to names on the way in and out: CreateZip refuses a whole archive for one bad name,
// while Extract skips the entry and goes on. A name passes when it is relative, free of control
// characters and has at least one real part.
bool IsSafeUtf8Name(const std::string& Name)
{
	if (Name.empty() || Name.size() > MaxNameBytes)
	{
		return false;
	}
	if (Name[0] == '/' || Name[0] == '\\')
	{
		return false;
	}
	// A drive prefix such as "C:".
	if (Name.size() >= 2 && Name[1] == ':' && std::isalpha(static_cast<unsigned char>(Name[0])))
	{
		return false;
	}
	for (unsigned char C : Name)
	{
		if (C < 0x20 || C == 0x7F)
		{
			return false;
		}
	}
	const std::vector<std::string> Parts = SplitEntryName(Name);
	if (Parts.empty())
	{
		return false;
	}
	for (const std::string& Part : Parts)
	{
		// Only a whole part of two dots is refused, so "a..b" passes while "a/../b" does not, even
		// though it would stay inside the folder.
		if (Part == "..")
		{
			return false;
		}
	}
	return true;
}

// An open archive for reading, closed when it goes out of scope. Its directory is read and checked
// first (every entry inside the file, no two sharing bytes); the zip library opens only an archive
// that passed, and every entry it walks to or opens must be the record checked for it, so that
// what is read is what was checked.
struct FUnzipHandle
{
	// Declared before File, which is opened with them.
	ZipDirectory::FDirectory Directory;
	ZipDirectory::EResult Verdict = ZipDirectory::EResult::NotZip;
	unzFile File = nullptr;
	// The entry the walk stands on, an index into the directory.
	size_t Current = 0;
	// File stays null when the archive was refused, with the reason in Verdict; callers test File
	// before anything else. The bounds are fetched at each opening.
	explicit FUnzipHandle(const std::string& Path) : File(ZipDirectory::OpenChecked(Path, Directory, Verdict, FVornicZipInside::GetDirectoryBounds())) {}
	// Valid only while the walk stands on an entry: after a complete walk Current equals the
	// number of entries and points past the last one.
	const ZipDirectory::FEntry& Entry() const { return Directory.Entries[Current]; }
	// Why the archive is not read, for an error text.
	FString Refusal() const
	{
		// A verdict of Ok can meet a null File when the directory passed its check but the library
		// could not open the archive, so it gets the same general text as a damaged file.
		const bool bUnreadable = Verdict == ZipDirectory::EResult::Ok || Verdict == ZipDirectory::EResult::NotZip || Verdict == ZipDirectory::EResult::Damaged;
		return bUnreadable ? FString(TEXT("it is no zip archive, or a damaged one")) : FString(UTF8_TO_TCHAR(ZipDirectory::Describe(Verdict)));
	}
	~FUnzipHandle()
	{
		if (File)
		{
			unzClose(File);
		}
	}
	FUnzipHandle(const FUnzipHandle&) = delete;
	FUnzipHandle& operator=(const FUnzipHandle&) = delete;
};

bool CurrentEntryName(unzFile File, std::string& OutName, unz_file_info64& OutInfo)
{
	std::vector<char> Buffer(MaxNameBytes + 1, '\0');
	if (unzGetCurrentFileInfo64(File, &OutInfo, Buffer.data(), static_cast<uLong>(Buffer.size() - 1), nullptr, 0, nullptr, 0) != UNZ_OK)
	{
		return false;
	}
	const size_t Length = std::min<size_t>(OutInfo.size_filename, MaxNameBytes);
	// Cuts the name at the first zero byte. Its length can therefore be below size_filename, which
	// is why ForEachEntry compares size_filename and not the string with the checked record.
	OutName.assign(Buffer.data(), strnlen(Buffer.data(), Length));
	return true;
}

// Visits every entry in archive order; the visitor returns false to stop. False when the archive
// cannot be walked, or an entry is not the one its checked record describes.
template <typename VisitorType>
bool ForEachEntry(FUnzipHandle& Handle, VisitorType&& Visitor)
{
	int Result = unzGoToFirstFile(Handle.File);
	// Current counts along with the library's own position, so Entry() is the checked record of
	// the entry being visited. An entry beyond the end of the directory fails the walk.
	for (Handle.Current = 0; Result == UNZ_OK; ++Handle.Current)
	{
		std::string Name;
		unz_file_info64 Info{};
		if (Handle.Current >= Handle.Directory.Entries.size() || !CurrentEntryName(Handle.File, Name, Info))
		{
			return false;
		}
		const ZipDirectory::FEntry& Checked = Handle.Entry();
		if (Info.size_filename != Checked.Name.size() || Info.compressed_size != Checked.CompressedSize || Info.uncompressed_size != Checked.UncompressedSize)
		{
			return false;
		}
		if (!Visitor(Name, Info))
		{
			// A stop by the visitor counts as success and leaves both the library and Current on
			// this entry. LocateEntry depends on that: the entry can be opened right after it.
			return true;
		}
		Result = unzGoToNextFile(Handle.File);
	}
	return Result == UNZ_END_OF_LIST_OF_FILE;
}

// Compares names byte for byte, letter case included, and stops at the first match, so the
// earliest of several entries with one name wins. A walk that breaks before the match gives false.
bool LocateEntry(FUnzipHandle& Handle, const std::string& Name)
{
	bool bFound = false;
	ForEachEntry(Handle, [&](const std::string& EntryName, const unz_file_info64&) {
		bFound = EntryName == Name;
		return !bFound;
	});
	return bFound;
}

FString RatioRefusal(const ZipDirectory::FBounds& Bounds)
{
	return FString::Printf(TEXT("an entry inflates to more than %llu times its compressed bytes"), static_cast<unsigned long long>(Bounds.MaxInflateRatio));
}

// Traditional zip encryption (the PKWARE stream cipher). The system's minizip cannot decrypt and its
// encryption uses a key table of the wrong width, so protected entries are written and read raw and
// enciphered here.
class FZipCryptoKeys
{
public:
	// The keys depend on every byte that has gone through, so one object serves one entry, from
	// its first header byte to its last data byte, in order.
	explicit FZipCryptoKeys(const std::string& Password)
	{
		for (unsigned char C : Password)
		{
			Update(C);
		}
	}
	unsigned char Decrypt(unsigned char Cipher)
	{
		// Temp is at most 65535, so the product is at most 65535 * 65534 = 4294770690 and still
		// fits 32 bits.
		const uint32_t Temp = (Keys[2] & 0xFFFFu) | 2u;
		const unsigned char Plain = static_cast<unsigned char>(Cipher ^ static_cast<unsigned char>(((Temp * (Temp ^ 1u)) >> 8) & 0xFFu));
		// Both directions feed the plain byte into the keys, not the cipher byte; that keeps
		// reader and writer on the same key sequence.
		Update(Plain);
		return Plain;
	}
	unsigned char Encrypt(unsigned char Plain)
	{
		const uint32_t Temp = (Keys[2] & 0xFFFFu) | 2u;
		const unsigned char Cipher = static_cast<unsigned char>(Plain ^ static_cast<unsigned char>(((Temp * (Temp ^ 1u)) >> 8) & 0xFFu));
		Update(Plain);
		return Cipher;
	}

private:
	void Update(unsigned char C)
	{
		// Each key takes in the one before it after its update: the low byte of the new first key
		// goes into the second, and the top byte of the new second key into the third. Another
		// order would give another key stream.
		Keys[0] = Crc32Byte(Keys[0], C);
		Keys[1] = (Keys[1] + (Keys[0] & 0xFFu)) * 134775813u + 1u;
		Keys[2] = Crc32Byte(Keys[2], static_cast<unsigned char>(Keys[1] >> 24));
	}
	static uint32_t Crc32Byte(uint32_t Crc, unsigned char C)
	{
		// One bare table step. zlib's crc32() also inverts the value before and after, which this
		// cipher does not do.
		const z_crc_t* Table = get_crc_table();
		return static_cast<uint32_t>(Table[(Crc ^ C) & 0xFFu]) ^ (Crc >> 8);
	}
	uint32_t Keys[3] = {305419896u, 591751049u, 878082192u};
};

// Deciphers and inflates the raw data of a protected entry, handing plain bytes to Sink.
template <typename SinkType>
bool ReadEncryptedCurrentEntry(const FUnzipHandle& Handle, const unz_file_info64& Info, const std::string& Password, SinkType&& Sink)
{
	unzFile File = Handle.File;
	int Method = 0;
	// Opened raw, the entry yields its bytes as stored, still deflated and enciphered; the library
	// neither inflates them nor checks their CRC.
	if (!ZipDirectory::OpenCheckedEntry(File, Handle.Entry(), true, &Method, Handle.Directory.Bounds))
	{
		return false;
	}
	if (Method != 0 && Method != Z_DEFLATED)
	{
		unzCloseCurrentFile(File);
		return false;
	}
	FZipCryptoKeys Keys(Password);
	z_stream Stream{};
	const bool bInflate = Method == Z_DEFLATED;
	// Negative window bits select bare deflate data, as zip entries carry no zlib header.
	if (bInflate && inflateInit2(&Stream, -MAX_WBITS) != Z_OK)
	{
		unzCloseCurrentFile(File);
		return false;
	}
	std::vector<unsigned char> In(ChunkSize);
	std::vector<unsigned char> Out(ChunkSize);
	// Twelve bytes of encryption header stand before the data. They count as cipher text too and
	// have to go through the keys, or every later byte would come out wrong.
	size_t HeaderLeft = 12;
	unsigned char LastHeaderByte = 0;
	bool bOk = true;
	bool bEnded = !bInflate;
	for (;;)
	{
		const int Read = unzReadCurrentFile(File, In.data(), static_cast<unsigned>(In.size()));
		if (Read < 0)
		{
			bOk = false;
			break;
		}
		if (Read == 0)
		{
			break;
		}
		size_t Start = 0;
		for (size_t I = 0; I < static_cast<size_t>(Read); ++I)
		{
			In[I] = Keys.Decrypt(In[I]);
		}
		// The header may be split over two reads, so HeaderLeft carries over between them.
		while (HeaderLeft > 0 && Start < static_cast<size_t>(Read))
		{
			LastHeaderByte = In[Start++];
			if (--HeaderLeft == 0)
			{
				// The last header byte repeats the CRC's top byte, or the time's high byte when the
				// sizes follow the data.
				const unsigned char Expected = (Info.flag & 8u) ? static_cast<unsigned char>((Info.dosDate >> 8) & 0xFFu)
																: static_cast<unsigned char>((Info.crc >> 24) & 0xFFu);
				// With a CRC of 0x12345678 the expected byte is 0x12. One byte lets about one
				// wrong password in 256 through; the inflation, the size and the CRC then have to
				// catch it.
				if (LastHeaderByte != Expected)
				{
					bOk = false;
				}
			}
		}
		if (!bOk)
		{
			break;
		}
		if (!bInflate)
		{
			if (Start < static_cast<size_t>(Read) && !Sink(reinterpret_cast<const char*>(In.data() + Start), static_cast<size_t>(Read) - Start))
			{
				bOk = false;
				break;
			}
			continue;
		}
		Stream.next_in = In.data() + Start;
		Stream.avail_in = static_cast<uInt>(static_cast<size_t>(Read) - Start);
		while (bOk && Stream.avail_in > 0 && !bEnded)
		{
			Stream.next_out = Out.data();
			Stream.avail_out = static_cast<uInt>(Out.size());
			const int Result = inflate(&Stream, Z_NO_FLUSH);
			if (Result != Z_OK && Result != Z_STREAM_END)
			{
				bOk = false;
				break;
			}
			const size_t Produced = Out.size() - Stream.avail_out;
			if (Produced > 0 && !Sink(reinterpret_cast<const char*>(Out.data()), Produced))
			{
				bOk = false;
			}
			bEnded = Result == Z_STREAM_END;
		}
		if (!bOk)
		{
			break;
		}
	}
	if (bInflate)
	{
		inflateEnd(&Stream);
	}
	unzCloseCurrentFile(File);
	// An entry shorter than its header leaves HeaderLeft above 0, and deflated data cut off early
	// does not set bEnded; both fail.
	return bOk && bEnded && HeaderLeft == 0;
}

// Streams the current entry to a sink. The sink takes (data, size) and returns false to fail. The
// entry's size is checked here for every entry: the library checks the CRC only when the data ran to
// its declared end, which the size check makes a condition of success.
template <typename SinkType>
bool ReadCurrentEntry(const FUnzipHandle& Handle, const std::string& Password, SinkType&& Sink)
{
	unzFile File = Handle.File;
	std::string Name;
	unz_file_info64 Info{};
	if (!CurrentEntryName(File, Name, Info))
	{
		return false;
	}
	// Within the ratio of real files (the library opens no entry past it).
	if (Info.uncompressed_size > ZipDirectory::MaxInflatedSize(Info.compressed_size, Handle.Directory.Bounds))
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Entry %s is not read: %s"), *FromUtf8(Name), *RatioRefusal(Handle.Directory.Bounds));
		return false;
	}
	// A plain entry read to exactly its declared size has its CRC checked by the library when it is
	// closed; only a decrypted entry needs the sum here.
	const bool bEncrypted = (Info.flag & 1u) != 0;
	uLong Crc = crc32(0L, Z_NULL, 0);
	ZPOS64_T Total = 0;
	// Wraps the caller's sink so that surplus data is stopped before it gets there. With a
	// declared size of 70000, a first chunk of 65536 passes; a second one of 65536 makes 131072
	// and ends the read.
	auto Checked = [&](const char* Data, size_t Size) {
		Total += Size;
		if (Total > Info.uncompressed_size)
		{
			return false;
		}
		if (bEncrypted)
		{
			Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Data), static_cast<uInt>(Size));
		}
		return Sink(Data, Size);
	};
	bool bOk = false;
	if (Info.flag & 1u)
	{
		// Without a password a protected entry fails at once. A password given for a plain entry
		// is not used.
		bOk = !Password.empty() && ReadEncryptedCurrentEntry(Handle, Info, Password, Checked);
	}
	else
	{
		if (!ZipDirectory::OpenCheckedEntry(File, Handle.Entry(), false, nullptr, Handle.Directory.Bounds))
		{
			return false;
		}
		std::vector<char> Buffer(ChunkSize);
		bOk = true;
		for (;;)
		{
			const int Read = unzReadCurrentFile(File, Buffer.data(), static_cast<unsigned>(Buffer.size()));
			if (Read < 0)
			{
				bOk = false;
				break;
			}
			if (Read == 0)
			{
				break;
			}
			if (!Checked(Buffer.data(), static_cast<size_t>(Read)))
			{
				bOk = false;
				break;
			}
		}
		// The close stands on the left of the &&, so it runs after a failed read too. Its result
		// carries the library's CRC check.
		bOk = (unzCloseCurrentFile(File) == UNZ_OK) && bOk;
	}
	return bOk && Total == Info.uncompressed_size && (!bEncrypted || Crc == Info.crc);
}

// The nearest folder of Path that exists (the target folder itself may not exist yet).
fs::path ExistingAncestor(fs::path Path)
{
	std::error_code Error;
	while (!Path.empty() && !fs::exists(Path, Error))
	{
		const fs::path Parent = Path.parent_path();
		// The root folder is its own parent, which would loop for ever. A relative path runs out
		// instead: "a/b" becomes "a", then empty, and "." is returned.
		if (Parent == Path)
		{
			break;
		}
		Path = Parent;
	}
	return Path.empty() ? fs::path(".") : Path;
}

// Checks the archive's checked directory (entry count, declared sizes, each entry's inflation)
// against the limits and the free space.
bool CheckLimits(const FUnzipHandle& Handle, const fs::path& Root, const FVornicZipLimits& Limits, FString& OutError)
{
	uint64_t Entries = 0;
	uint64_t Bytes = 0;
	bool bOverflow = false;
	for (const ZipDirectory::FEntry& Entry : Handle.Directory.Entries)
	{
		++Entries;
		// The sum sticks at UINT64_MAX once it would wrap, so huge declared sizes cannot add up to
		// a small total.
		bOverflow = bOverflow || Entry.UncompressedSize > UINT64_MAX - Bytes;
		Bytes = bOverflow ? UINT64_MAX : Bytes + Entry.UncompressedSize;
	}
	// A limit of 0 or less switches the check off; the same goes for the byte limit.
	if (Limits.MaxEntries > 0 && Entries > static_cast<uint64_t>(Limits.MaxEntries))
	{
		OutError = FString::Printf(TEXT("it holds %llu entries, more than the limit of %lld entries"), static_cast<unsigned long long>(Entries),
			static_cast<long long>(Limits.MaxEntries));
		return false;
	}
	if (Limits.MaxTotalBytes > 0 && Bytes > static_cast<uint64_t>(Limits.MaxTotalBytes))
	{
		OutError = FString::Printf(TEXT("it unpacks to %llu bytes, more than the limit of %lld bytes"), static_cast<unsigned long long>(Bytes),
			static_cast<long long>(Limits.MaxTotalBytes));
		return false;
	}
	if (Limits.bCheckFreeSpace)
	{
		struct statvfs Disk{};
		const fs::path Where = ExistingAncestor(Root);
		if (::statvfs(Where.c_str(), &Disk) != 0)
		{
			OutError = TEXT("the free space of the target folder cannot be read");
			return false;
		}
		// Every file takes at least one block besides its bytes.
		const uint64_t Block = Disk.f_frsize ? Disk.f_frsize : 4096;
		const uint64_t Free = static_cast<uint64_t>(Disk.f_bavail) * Block;
		// With 4096-byte blocks, 1000 entries of 10000000 bytes in total need 10000000 + 4096000 =
		// 14096000 bytes. Both steps stop at UINT64_MAX instead of wrapping.
		const uint64_t Overhead = Entries > UINT64_MAX / Block ? UINT64_MAX : Entries * Block;
		const uint64_t Needed = Bytes > UINT64_MAX - Overhead ? UINT64_MAX : Bytes + Overhead;
		if (Needed > Free)
		{
			OutError = FString::Printf(TEXT("it needs %llu bytes, more than the %llu bytes of free space"), static_cast<unsigned long long>(Needed),
				static_cast<unsigned long long>(Free));
			return false;
		}
	}
	if (!ZipDirectory::InflatesWithinBound(Handle.Directory))
	{
		OutError = RatioRefusal(Handle.Directory.Bounds);
		return false;
	}
	return true;
}

// The bytes an extraction has written, across its entries, and the most it may write.
struct FWriteBudget
{
	uint64_t Written = 0;
	uint64_t Max = UINT64_MAX;
	bool bExceeded = false;
};

// Writes the current entry to Target within the budget; nothing stays behind when it fails.
bool WriteCurrentEntryToFile(const FUnzipHandle& Handle, const std::string& Password, const fs::path& Target, FWriteBudget& Budget)
{
	std::FILE* Out = std::fopen(Target.c_str(), "wb");
	if (!Out)
	{
		return false;
	}
	const bool bRead = ReadCurrentEntry(Handle, Password, [Out, &Budget](const char* Data, size_t Size) {
		// Written does not pass Max, so the subtraction cannot wrap. With Max 100 and 90 written,
		// a chunk of 10 is still written and one of 11 sets bExceeded, before a byte of it reaches
		// the file.
		if (Size > Budget.Max - Budget.Written)
		{
			Budget.bExceeded = true;
			return false;
		}
		Budget.Written += Size;
		return std::fwrite(Data, 1, Size, Out) == Size;
	});
	// Bytes still in the stream's buffer are written by fclose, so a full disk may show only here.
	const bool bClosed = std::fclose(Out) == 0;
	if (!bRead || !bClosed)
	{
		std::error_code Ignored;
		fs::remove(Target, Ignored);
		return false;
	}
	return true;
}

bool Crc32OfFile(const std::string& Path, uLong& OutCrc)
{
	std::FILE* In = std::fopen(Path.c_str(), "rb");
	if (!In)
	{
		return false;
	}
	uLong Crc = crc32(0L, Z_NULL, 0);
	std::vector<unsigned char> Buffer(ChunkSize);
	size_t Read = 0;
	while ((Read = std::fread(Buffer.data(), 1, Buffer.size(), In)) > 0)
	{
		Crc = crc32(Crc, Buffer.data(), static_cast<uInt>(Read));
	}
	const bool bOk = !std::ferror(In);
	std::fclose(In);
	OutCrc = Crc;
	return bOk;
}

bool AddFileToZip(zipFile Zip, const std::string& EntryName, const std::string& FilePath, const std::string& Password)
{
	struct stat Stat{};
	if (::stat(FilePath.c_str(), &Stat) != 0 || !S_ISREG(Stat.st_mode))
	{
		return false;
	}
	zip_fileinfo Info{};
	std::tm Local{};
	const time_t ModTime = Stat.st_mtime;
	if (localtime_r(&ModTime, &Local))
	{
		Info.tmz_date.tm_sec = static_cast<uInt>(Local.tm_sec);
		Info.tmz_date.tm_min = static_cast<uInt>(Local.tm_min);
		Info.tmz_date.tm_hour = static_cast<uInt>(Local.tm_hour);
		Info.tmz_date.tm_mday = static_cast<uInt>(Local.tm_mday);
		Info.tmz_date.tm_mon = static_cast<uInt>(Local.tm_mon);
		// struct tm counts years from 1900 and minizip expects the full year: 100 becomes 2000.
		// When localtime_r fails, the date stays zero.
		Info.tmz_date.tm_year = static_cast<uInt>(Local.tm_year + 1900);
	}
	// The Unix mode belongs in the upper 16 bits: a file with mode 0644 gives 0x81A4 and so
	// 0x81A40000. Only the permission bits are taken from the file.
	Info.external_fa = (static_cast<uLong>(S_IFREG | (Stat.st_mode & 0777)) << 16);

	uLong Crc = 0;
	// The encryption header stands before the data and holds two bytes of the CRC, so a protected
	// file is read once for its sum and a second time to be written.
	if (!Password.empty() && !Crc32OfFile(FilePath, Crc))
	{
		return false;
	}
	bool bAscii = true;
	for (unsigned char C : EntryName)
	{
		bAscii = bAscii && C < 0x80;
	}
	// 0xFFFFFFFF in a 32-bit size field is the mark for zip64, so files from exactly that size on
	// need the larger format.
	const int Zip64 = static_cast<uint64_t>(Stat.st_size) >= 0xFFFFFFFFull ? 1 : 0;
	const bool bEncrypt = !Password.empty();
	// A protected entry is deflated here and handed over raw, enciphered.
	if (zipOpenNewFileInZip4_64(Zip, EntryName.c_str(), &Info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, bEncrypt ? 1 : 0,
			-MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, MadeByUnix, (bAscii ? 0 : Utf8NameFlag) | (bEncrypt ? 1u : 0u),
			Zip64) != ZIP_OK)
	{
		return false;
	}
	bool bOk = true;
	std::FILE* In = std::fopen(FilePath.c_str(), "rb");
	if (!In)
	{
		zipCloseFileInZip(Zip);
		return false;
	}
	std::vector<char> Buffer(ChunkSize);
	size_t Read = 0;
	if (!bEncrypt)
	{
		while (bOk && (Read = std::fread(Buffer.data(), 1, Buffer.size(), In)) > 0)
		{
			bOk = zipWriteInFileInZip(Zip, Buffer.data(), static_cast<unsigned>(Read)) == ZIP_OK;
		}
		bOk = bOk && !std::ferror(In);
		std::fclose(In);
		const bool bClosed = zipCloseFileInZip(Zip) == ZIP_OK;
		return bOk && bClosed;
	}

	FZipCryptoKeys Keys(Password);
	unsigned char Header[12];
	std::random_device Random;
	for (int I = 0; I < 10; ++I)
	{
		Header[I] = static_cast<unsigned char>(Random() & 0xFFu);
	}
	Header[10] = static_cast<unsigned char>((Crc >> 16) & 0xFFu);
	Header[11] = static_cast<unsigned char>((Crc >> 24) & 0xFFu);
	for (unsigned char& Byte : Header)
	{
		Byte = Keys.Encrypt(Byte);
	}
	bOk = zipWriteInFileInZip(Zip, Header, sizeof(Header)) == ZIP_OK;
	z_stream Stream{};
	if (deflateInit2(&Stream, 6, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
	{
		std::fclose(In);
		zipCloseFileInZipRaw64(Zip, 0, 0);
		return false;
	}
	std::vector<unsigned char> Out(ChunkSize);
	uint64_t Total = 0;
	bool bDone = false;
	while (bOk && !bDone)
	{
		Read = std::fread(Buffer.data(), 1, Buffer.size(), In);
		if (std::ferror(In))
		{
			bOk = false;
			break;
		}
		Total += Read;
		// A short read marks the end of the file. A file of exactly 131072 bytes gives two full
		// reads and then one of 0 bytes, which finishes the stream with no input.
		const int Flush = Read < Buffer.size() ? Z_FINISH : Z_NO_FLUSH;
		Stream.next_in = reinterpret_cast<Bytef*>(Buffer.data());
		Stream.avail_in = static_cast<uInt>(Read);
		int Result = Z_OK;
		do
		{
			Stream.next_out = Out.data();
			Stream.avail_out = static_cast<uInt>(Out.size());
			Result = deflate(&Stream, Flush);
			const size_t Produced = Out.size() - Stream.avail_out;
			for (size_t I = 0; I < Produced; ++I)
			{
				Out[I] = Keys.Encrypt(Out[I]);
			}
			if (Produced > 0 && zipWriteInFileInZip(Zip, Out.data(), static_cast<unsigned>(Produced)) != ZIP_OK)
			{
				bOk = false;
			}
		} while (bOk && Stream.avail_out == 0);
		bDone = Result == Z_STREAM_END;
	}
	deflateEnd(&Stream);
	std::fclose(In);
	// The library has seen only enciphered bytes, so the plain size and CRC have to be told to it.
	const bool bClosed = zipCloseFileInZipRaw64(Zip, Total, Crc) == ZIP_OK;
	return bOk && bClosed;
}

std::string TempSibling(const std::string& Path)
{
	// In the same folder, so that the final rename stays on one file system. "/out/a.zip" in
	// process 1234 becomes "/out/a.zip.part1234".
	return Path + ".part" + std::to_string(static_cast<long long>(::getpid()));
}
} // namespace

bool FVornicZipInside::IsSafeEntryName(const FString& EntryName)
{
	return IsSafeUtf8Name(ToUtf8(EntryName));
}

bool FVornicZipInside::CreateZip(const TArray<FVornicZipSource>& Files, const FString& ZipPath, const FString& Password)
{
	const std::string Target = ToUtf8(ZipPath);
	if (Target.empty() || Files.Num() == 0)
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Nothing to write into archive %s"), *ZipPath);
		return false;
	}
	for (const FVornicZipSource& Source : Files)
	{
		// All names are checked before anything is created, so a refused list leaves no file
		// behind.
		if (!IsSafeEntryName(Source.EntryName))
		{
			UE_LOG(LogVornicZip, Warning, TEXT("Refused entry name %s for archive %s"), *Source.EntryName, *ZipPath);
			return false;
		}
	}
	std::error_code Error;
	const fs::path Parent = fs::path(Target).parent_path();
	if (!Parent.empty())
	{
		fs::create_directories(Parent, Error);
	}
	// The archive is written beside its destination and renamed into place when complete.
	const std::string Temp = TempSibling(Target);
	zipFile Zip = zipOpen64(Temp.c_str(), APPEND_STATUS_CREATE);
	if (!Zip)
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Cannot create archive %s"), *ZipPath);
		return false;
	}
	const std::string PasswordUtf8 = ToUtf8(Password);
	bool bOk = true;
	for (const FVornicZipSource& Source : Files)
	{
		std::string Name = ToUtf8(Source.EntryName);
		std::replace(Name.begin(), Name.end(), '\\', '/');
		// A password of the file's own goes before the one for the archive; when both are empty
		// the entry is written unprotected.
		if (!AddFileToZip(Zip, Name, ToUtf8(Source.FilePath), Source.Password.IsEmpty() ? PasswordUtf8 : ToUtf8(Source.Password)))
		{
			UE_LOG(LogVornicZip, Warning, TEXT("Cannot add %s to archive %s"), *Source.FilePath, *ZipPath);
			bOk = false;
			break;
		}
	}
	const bool bClosed = zipClose(Zip, nullptr) == ZIP_OK;
	if (!bOk || !bClosed)
	{
		fs::remove(Temp, Error);
		return false;
	}
	// Replaces an archive that already stands at the destination, in one step, so a reader sees
	// the old one or the new one.
	fs::rename(Temp, Target, Error);
	if (Error)
	{
		fs::remove(Temp, Error);
		UE_LOG(LogVornicZip, Warning, TEXT("Cannot move archive into place at %s"), *ZipPath);
		return false;
	}
	return true;
}

bool FVornicZipInside::CreateZipFromFolder(FString Folder, const FString& ZipPath, const FString& FirstExtension)
{
	const fs::path Root(ToUtf8(Folder));
	std::error_code Error;
	if (!fs::is_directory(Root, Error))
	{
		UE_LOG(LogVornicZip, Warning, TEXT("No folder %s to archive"), *Folder);
		return false;
	}
	const fs::path ZipAbsolute = fs::absolute(fs::path(ToUtf8(ZipPath)), Error);
	std::vector<std::string> Relative;
	// Symbolic links are not followed: only regular files below the folder are archived.
	for (fs::recursive_directory_iterator It(Root, fs::directory_options::none, Error), End; !Error && It != End; It.increment(Error))
	{
		if (!It->is_regular_file(Error) || It->is_symlink(Error))
		{
			continue;
		}
		// A folder may hold its own archive from an earlier run; the destination is left out so
		// that it is not packed into itself.
		if (fs::absolute(It->path(), Error) == ZipAbsolute)
		{
			continue;
		}
		Relative.push_back(It->path().lexically_relative(Root).generic_string());
	}
	if (Error)
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Cannot list folder %s"), *Folder);
		return false;
	}
	std::sort(Relative.begin(), Relative.end());
	const std::string First = LowerAscii(ToUtf8(FirstExtension));
	if (!First.empty())
	{
		auto Found = std::find_if(Relative.begin(), Relative.end(), [&](const std::string& Name) { return HasExtension(Name, First); });
		if (Found != Relative.end())
		{
			// Moves the first match to the front and keeps the others in order: a.txt, b.pak,
			// c.txt becomes b.pak, a.txt, c.txt. FindFirstEntryWithExtension then meets it first.
			std::rotate(Relative.begin(), Found, Found + 1);
		}
	}
	TArray<FVornicZipSource> Files;
	for (const std::string& Name : Relative)
	{
		Files.Add(FVornicZipSource{FromUtf8(Name), FromUtf8((Root / Name).string()), FString()});
	}
	return CreateZip(Files, ZipPath);
}

bool FVornicZipInside::Extract(const FString& ZipPath, const FString& TargetDir)
{
	FString Ignored;
	return Extract(ZipPath, TargetDir, FVornicZipLimits(), Ignored);
}

bool FVornicZipInside::Extract(const FString& ZipPath, const FString& TargetDir, const FVornicZipLimits& Limits, FString& OutError)
{
	OutError.Reset();
	FUnzipHandle Handle(ToUtf8(ZipPath));
	if (!Handle.File)
	{
		OutError = Handle.Refusal();
		UE_LOG(LogVornicZip, Warning, TEXT("Cannot open archive %s: %s"), *ZipPath, *OutError);
		return false;
	}
	std::error_code Error;
	const fs::path Root = fs::path(ToUtf8(TargetDir)).lexically_normal();
	// Comes before the folder is created, so a refused archive leaves nothing on disk.
	if (!CheckLimits(Handle, Root, Limits, OutError))
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Archive %s refused: %s"), *ZipPath, *OutError);
		return false;
	}
	fs::create_directories(Root, Error);
	if (!fs::is_directory(Root, Error))
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Cannot create folder %s"), *TargetDir);
		return false;
	}
	bool bAllOk = true;
	// The bytes written count, not only those declared: extraction stops at the limit.
	FWriteBudget Budget;
	Budget.Max = Limits.MaxTotalBytes > 0 ? static_cast<uint64_t>(Limits.MaxTotalBytes) : UINT64_MAX;
	// One refused or failed entry does not end the walk: the remaining entries are still unpacked
	// and the result is false. An exceeded budget does stop it.
	const bool bWalked = ForEachEntry(Handle, [&](const std::string& Name, const unz_file_info64&) {
		if (!IsSafeUtf8Name(Name))
		{
			UE_LOG(LogVornicZip, Warning, TEXT("Refused archive entry %s of %s"), *FromUtf8(Name), *ZipPath);
			bAllOk = false;
			return true;
		}
		fs::path Destination = Root;
		for (const std::string& Part : SplitEntryName(Name))
		{
			Destination /= Part;
		}
		const bool bDirectory = Name.back() == '/' || Name.back() == '\\';
		if (bDirectory)
		{
			fs::create_directories(Destination, Error);
			bAllOk = bAllOk && fs::is_directory(Destination, Error);
			return true;
		}
		fs::create_directories(Destination.parent_path(), Error);
		// A symbolic link left in the folder must not redirect the write.
		if (fs::is_symlink(Destination, Error))
		{
			fs::remove(Destination, Error);
		}
		// No password is passed on, so protected entries count as failed here; ExtractEntryToFile
		// takes one.
		if (!WriteCurrentEntryToFile(Handle, std::string(), Destination, Budget))
		{
			UE_LOG(LogVornicZip, Warning, TEXT("Cannot extract entry %s of %s"), *FromUtf8(Name), *ZipPath);
			bAllOk = false;
		}
		return !Budget.bExceeded;
	});
	if (!bWalked)
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Archive %s is damaged"), *ZipPath);
	}
	// Tested first, because an exceeded budget has also cleared bAllOk and would otherwise be
	// reported as damage.
	if (Budget.bExceeded)
	{
		OutError = FString::Printf(TEXT("it unpacks to more than the limit of %lld bytes"), static_cast<long long>(Limits.MaxTotalBytes));
	}
	else if (!bWalked || !bAllOk)
	{
		OutError = TEXT("the archive is damaged or holds refused entries");
	}
	return bWalked && bAllOk;
}

bool FVornicZipInside::Check(const FString& ZipPath, FString& OutError)
{
	OutError.Reset();
	// Opening the handle is the whole check: the directory is tested, but no entry is read here
	// and no CRC compared.
	const FUnzipHandle Handle(ToUtf8(ZipPath));
	if (!Handle.File)
	{
		OutError = Handle.Refusal();
		return false;
	}
	return true;
}

bool FVornicZipInside::ListEntries(const FString& ZipPath, TArray<FString>& OutNames)
{
	OutNames.Reset();
	FUnzipHandle Handle(ToUtf8(ZipPath));
	if (!Handle.File)
	{
		return false;
	}
	// Lists names as stored, folder entries and names that Extract would refuse included. When the
	// walk fails half-way, the names read so far remain in OutNames.
	return ForEachEntry(Handle, [&](const std::string& Name, const unz_file_info64&) {
		OutNames.Add(FromUtf8(Name));
		return true;
	});
}

bool FVornicZipInside::FindFirstEntryWithExtension(const FString& ZipPath, const FString& Extension, FString& OutEntryName)
{
	FUnzipHandle Handle(ToUtf8(ZipPath));
	if (!Handle.File)
	{
		return false;
	}
	const std::string Wanted = LowerAscii(ToUtf8(Extension));
	bool bFound = false;
	// Takes the first match in archive order; without one OutEntryName keeps its old value.
	ForEachEntry(Handle, [&](const std::string& Name, const unz_file_info64&) {
		if (!Name.empty() && Name.back() != '/' && HasExtension(Name, Wanted))
		{
			OutEntryName = FromUtf8(Name);
			bFound = true;
		}
		return !bFound;
	});
	return bFound;
}

bool FVornicZipInside::ReadEntry(const FString& ZipPath, const FString& EntryName, TArray<uint8>& OutData, const FString& Password)
{
	OutData.Reset();
	FUnzipHandle Handle(ToUtf8(ZipPath));
	if (!Handle.File || !LocateEntry(Handle, ToUtf8(EntryName)))
	{
		return false;
	}
	unz_file_info64 Info{};
	std::string Name;
	const int64 MaxBytes = VornicZipLimits::MaxInMemoryEntryBytes.Get();
	if (!CurrentEntryName(Handle.File, Name, Info) || Info.uncompressed_size > static_cast<ZPOS64_T>(MaxBytes))
	{
		UE_LOG(LogVornicZip, Warning, TEXT("Entry %s of %s is too large to read"), *EntryName, *ZipPath);
		return false;
	}
	// Memory grows with the bytes inflated, never to the declared size first.
	const bool bOk = ReadCurrentEntry(Handle, ToUtf8(Password), [&](const char* Data, size_t Size) {
		if (static_cast<int64>(OutData.Num()) + static_cast<int64>(Size) > MaxBytes)
		{
			return false;
		}
		OutData.Append(reinterpret_cast<const uint8*>(Data), static_cast<int32>(Size));
		return true;
	});
	if (!bOk)
	{
		// A failed read may already have delivered chunks; the caller gets an empty array instead
		// of part of the data.
		OutData.Reset();
	}
	return bOk;
}

bool FVornicZipInside::ReadEntryAsString(const FString& ZipPath, const FString& EntryName, FString& OutText, const FString& Password)
{
	TArray<uint8> Data;
	if (!ReadEntry(ZipPath, EntryName, Data, Password))
	{
		return false;
	}
	std::string Utf8(reinterpret_cast<const char*>(Data.GetData()), static_cast<size_t>(Data.Num()));
	// A byte-order mark at the start is not part of the text.
	if (Utf8.size() >= 3 && static_cast<unsigned char>(Utf8[0]) == 0xEF && static_cast<unsigned char>(Utf8[1]) == 0xBB &&
		static_cast<unsigned char>(Utf8[2]) == 0xBF)
	{
		Utf8.erase(0, 3);
	}
	OutText = FromUtf8(Utf8);
	return true;
}

bool FVornicZipInside::ExtractEntryToFile(const FString& ZipPath, const FString& EntryName, const FString& OutFile, const FString& Password)
{
	FUnzipHandle Handle(ToUtf8(ZipPath));
	if (!Handle.File || !LocateEntry(Handle, ToUtf8(EntryName)))
	{
		return false;
	}
	const fs::path Target(ToUtf8(OutFile));
	std::error_code Error;
	if (!Target.parent_path().empty())
	{
		fs::create_directories(Target.parent_path(), Error);
	}
	// The default budget is UINT64_MAX, so only the entry's declared size and the inflation bound
	// limit the file.
	FWriteBudget Budget;
	return WriteCurrentEntryToFile(Handle, ToUtf8(Password), Target, Budget);
}

ZipDirectory::FBounds FVornicZipInside::GetDirectoryBounds()
{
	ZipDirectory::FBounds Bounds;
	Bounds.MaxDirectoryBytes = uint64_t(VornicZipLimits::MaxArchiveDirectoryBytes.Get());
	Bounds.MaxInflateRatio = uint64_t(VornicZipLimits::MaxInflateRatio.Get());
	Bounds.InflateAllowanceBytes = uint64_t(VornicZipLimits::InflateAllowanceBytes.Get());
	return Bounds;
}
