/*
 * Turns the tail of a zip archive into a checked list of entries, refusing it at the first record
 * that doesn't fit. Read does the main work through a caller's read function: it finds the end
 * record, takes the zip64 values where a locator leads to them, loads and parses the central
 * directory, then visits each local header. ReadBytes and ReadFile only supply that read function,
 * while ReadCentralDirectory starts from directory bytes already in hand. Both routes end in
 * HasSharedData, which needs the entries and DirectoryOffset filled in first. Offsets and sizes
 * come from the archive, so sums and differences are checked for wrapping before they are used.
 */
#include "ZipDirectory/ZipDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipDirectory
{
namespace
{
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr uint32_t LocalSignature = 0x04034b50;
constexpr size_t EndRecordBytes = 22;
constexpr size_t LocatorBytes = 20;
constexpr size_t Zip64EndBytes = 56;
constexpr size_t CentralBytes = 46;
constexpr size_t LocalBytes = 30;
// The end record and its comment of at most 65535 bytes.
constexpr size_t TailBytes = EndRecordBytes + 0xFFFF;

// Built byte by byte, lowest first, so neither the host's byte order nor the alignment of P
// matters: bytes 50 4B give 0x4B50. The caller makes sure the bytes exist.
uint16_t U16(const uint8_t* P) { return uint16_t(P[0] | P[1] << 8); }
uint32_t U32(const uint8_t* P) { return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24; }
uint64_t U64(const uint8_t* P) { return uint64_t(U32(P)) | uint64_t(U32(P + 4)) << 32; }

// The last position at or before From where Signature starts, searched down to Floor; -1 if none.
int64_t FindBackwards(const std::vector<uint8_t>& Bytes, int64_t From, int64_t Floor, uint32_t Signature)
{
	// A negative From skips the loop and gives -1. From must leave at least four bytes behind it
	// for the signature; the callers leave a whole record.
	for (int64_t At = From; At >= Floor; --At)
	{
		if (U32(Bytes.data() + At) == Signature)
		{
			return At;
		}
	}
	return -1;
}

// Sizes and the header offset that a record marks as zip64 (all ones), from its zip64 block, in
// the order the format keeps them; the record stays as it is where the block holds less.
void ReadZip64Extra(const uint8_t* Extra, size_t Length, FEntry& Entry, uint64_t& RelativeOffset)
{
	for (size_t At = 0; At + 4 <= Length;)
	{
		const uint16_t Id = U16(Extra + At);
		const size_t Size = U16(Extra + At + 2);
		// A block may claim more than the extra field holds; cutting End at Length keeps the reads
		// below inside the record.
		const size_t End = std::min(Length, At + 4 + Size);
		if (Id == 0x0001)
		{
			size_t Field = At + 4;
			for (uint64_t* Value : {&Entry.UncompressedSize, &Entry.CompressedSize, &RelativeOffset})
			{
				// The block holds values only for the marked fields, so an unmarked one is passed
				// over without moving Field. With only the compressed size marked, the block's
				// first eight bytes are the compressed size.
				if (*Value != 0xFFFFFFFFull)
				{
					continue;
				}
				if (Field + 8 > End)
				{
					break;
				}
				*Value = U64(Extra + Field);
				Field += 8;
			}
			return;
		}
		At += 4 + Size;
	}
}

// Parses Count records from the directory's bytes; Base is added to every header offset.
EResult ParseRecords(const uint8_t* Data, size_t Size, uint64_t Count, uint64_t Base, FDirectory& Out)
{
	// A record takes at least 46 bytes, so 100 bytes can hold no more than 2. Checking this first
	// keeps a huge declared count from reaching reserve.
	if (Count > Size / CentralBytes)
	{
		return EResult::Damaged;
	}
	Out.Entries.clear();
	Out.Entries.reserve(size_t(Count));
	size_t At = 0;
	for (uint64_t Index = 0; Index < Count; ++Index)
	{
		// At never passes Size, as each record was found to fit before At moved on, so this
		// subtraction cannot wrap.
		if (Size - At < CentralBytes || U32(Data + At) != CentralSignature)
		{
			return EResult::Damaged;
		}
		const uint8_t* Record = Data + At;
		const size_t NameLength = U16(Record + 28);
		const size_t ExtraLength = U16(Record + 30);
		const size_t CommentLength = U16(Record + 32);
		const size_t RecordLength = CentralBytes + NameLength + ExtraLength + CommentLength;
		if (Size - At < RecordLength)
		{
			return EResult::Damaged;
		}
		FEntry Entry;
		Entry.Flags = U16(Record + 8);
		Entry.Method = U16(Record + 10);
		Entry.Crc = U32(Record + 16);
		Entry.CompressedSize = U32(Record + 20);
		Entry.UncompressedSize = U32(Record + 24);
		uint64_t RelativeOffset = U32(Record + 42);
		Entry.Name.assign(reinterpret_cast<const char*>(Record + CentralBytes), NameLength);
		ReadZip64Extra(Record + CentralBytes + NameLength, ExtraLength, Entry, RelativeOffset);
		// A zip64 offset can be any 64-bit number; without this check the sum with Base could wrap
		// round to a small, plausible offset.
		if (RelativeOffset > std::numeric_limits<uint64_t>::max() - Base)
		{
			return EResult::Damaged;
		}
		Entry.HeaderOffset = Base + RelativeOffset;
		Out.Entries.push_back(std::move(Entry));
		At += RecordLength;
	}
	return EResult::Ok;
}

// Where an entry's bytes end: at the end of its data, or while its local header is unread at the
// smallest end its record allows (a header of no extra field).
bool SpanEnd(const FEntry& Entry, uint64_t& OutEnd)
{
	// A header at 100 with a one-letter name and no data offset yet starts its data at 100 + 30 +
	// 1 = 131; with 19 compressed bytes the span ends at 150.
	const uint64_t Start = Entry.DataOffset ? Entry.DataOffset : Entry.HeaderOffset + LocalBytes + Entry.Name.size();
	// A Start below the header means the sum above wrapped. HasSharedData counts a span whose end
	// can't be expressed as shared.
	if (Start < Entry.HeaderOffset || Entry.CompressedSize > std::numeric_limits<uint64_t>::max() - Start)
	{
		return false;
	}
	OutEnd = Start + Entry.CompressedSize;
	return true;
}
} // namespace

const char* Describe(EResult Result)
{
	switch (Result)
	{
	case EResult::Ok: return "it reads";
	case EResult::NotZip: return "it is no zip archive";
	case EResult::Damaged: return "its directory is damaged";
	case EResult::TooLarge: return "its directory is too large";
	case EResult::SharedData: return "its entries share their data";
	}
	return "it cannot be read";
}

uint64_t MaxInflatedSize(uint64_t CompressedSize, const FBounds& Bounds)
{
	// A ratio of 0 in the bounds counts as 1, which also keeps the division below from dividing by
	// zero.
	const uint64_t Ratio = std::max<uint64_t>(Bounds.MaxInflateRatio, 1);
	// The product stops at the largest 64-bit number instead of wrapping. With the default bounds,
	// 100 bytes give 40,000, so the allowance of 1,048,576 wins; 1,000,000 bytes give 400,000,000.
	const uint64_t ByRatio = CompressedSize > std::numeric_limits<uint64_t>::max() / Ratio ? std::numeric_limits<uint64_t>::max() : CompressedSize * Ratio;
	return std::max(ByRatio, Bounds.InflateAllowanceBytes);
}

bool InflatesWithinBound(const FDirectory& Directory)
{
	return std::all_of(Directory.Entries.begin(), Directory.Entries.end(),
		[&](const FEntry& Entry) { return Entry.UncompressedSize <= MaxInflatedSize(Entry.CompressedSize, Directory.Bounds); });
}

bool HasSharedData(const FDirectory& Directory)
{
	// Pointers are sorted rather than entries, so the directory keeps its own order.
	std::vector<const FEntry*> Order;
	Order.reserve(Directory.Entries.size());
	for (const FEntry& Entry : Directory.Entries)
	{
		Order.push_back(&Entry);
	}
	std::sort(Order.begin(), Order.end(), [](const FEntry* A, const FEntry* B) { return A->HeaderOffset < B->HeaderOffset; });
	for (size_t Index = 0; Index < Order.size(); ++Index)
	{
		uint64_t End = 0;
		if (!SpanEnd(*Order[Index], End) || End > Directory.DirectoryOffset)
		{
			return true;
		}
		// In header order, comparing neighbours is enough: if each span ends by the next header,
		// it also ends before all later ones. A span from 0 to 100 may touch a header at 100, but
		// one ending at 101 overlaps it.
		if (Index + 1 < Order.size() && End > Order[Index + 1]->HeaderOffset)
		{
			return true;
		}
	}
	return false;
}

EResult ReadCentralDirectory(const uint8_t* Data, size_t Size, uint64_t Count, uint64_t DirectoryOffset, FDirectory& Out, const FBounds& Bounds)
{
	Out.Bounds = Bounds;
	if (Size > Bounds.MaxDirectoryBytes)
	{
		return EResult::TooLarge;
	}
	Out.DirectoryOffset = DirectoryOffset;
	// Base is 0 here: the header offsets are taken as recorded, so DirectoryOffset must be counted
	// from the same start.
	const EResult Result = ParseRecords(Data, Size, Count, 0, Out);
	if (Result != EResult::Ok)
	{
		return Result;
	}
	return HasSharedData(Out) ? EResult::SharedData : EResult::Ok;
}

EResult Read(uint64_t ArchiveSize, const FReadAt& ReadAt, FDirectory& Out, const FBounds& Bounds)
{
	Out = FDirectory();
	Out.Bounds = Bounds;
	if (ArchiveSize < EndRecordBytes)
	{
		return EResult::NotZip;
	}
	// The end record nearest the end of the file, as the zip library finds it.
	const size_t TailSize = size_t(std::min<uint64_t>(ArchiveSize, TailBytes + LocatorBytes));
	// The tail is at most 22 + 65,535 + 20 = 65,577 bytes, room for the longest comment and a
	// locator in front of the end record. Positions found in Tail need TailStart added to become
	// file offsets.
	const uint64_t TailStart = ArchiveSize - TailSize;
	std::vector<uint8_t> Tail(TailSize);
	if (!ReadAt(TailStart, Tail.data(), TailSize))
	{
		return EResult::Damaged;
	}
	const int64_t End = FindBackwards(Tail, int64_t(TailSize - EndRecordBytes), 0, EndSignature);
	if (End < 0)
	{
		return EResult::NotZip;
	}
	const uint8_t* Record = Tail.data() + End;
	uint64_t Count = U16(Record + 10);
	uint64_t DirectorySize = U32(Record + 12);
	uint64_t DirectoryRelative = U32(Record + 16);
	uint64_t EndPosition = TailStart + uint64_t(End);
	// Only archives in one part pass: both disk numbers are zero, and the count for this disk
	// equals the total.
	if (U16(Record + 4) != 0 || U16(Record + 6) != 0 || U16(Record + 8) != Count)
	{
		return EResult::Damaged;
	}
	// A zip64 locator, searched as the library searches it (the nearest one to the end), names the
	// zip64 end record, which then holds the directory's place and count.
	const int64_t Locator = TailSize >= LocatorBytes ? FindBackwards(Tail, int64_t(TailSize - LocatorBytes), 0, Zip64LocatorSignature) : -1;
	// The locator counts only if it names disk 0 and a total of one disk; otherwise the end
	// record's own values stay in force.
	if (Locator >= 0 && U32(Tail.data() + Locator + 4) == 0 && U32(Tail.data() + Locator + 16) == 1)
	{
		const uint64_t Zip64End = U64(Tail.data() + Locator + 8);
		uint8_t Zip64[Zip64EndBytes];
		// Comparing before subtracting keeps an offset beyond the archive from wrapping into an
		// apparently large remainder.
		if (Zip64End > ArchiveSize || ArchiveSize - Zip64End < Zip64EndBytes || !ReadAt(Zip64End, Zip64, Zip64EndBytes))
		{
			return EResult::Damaged;
		}
		if (U32(Zip64) == Zip64EndSignature)
		{
			if (U32(Zip64 + 16) != 0 || U32(Zip64 + 20) != 0 || U64(Zip64 + 24) != U64(Zip64 + 32))
			{
				return EResult::Damaged;
			}
			Count = U64(Zip64 + 32);
			DirectorySize = U64(Zip64 + 40);
			DirectoryRelative = U64(Zip64 + 48);
			// In this form the directory ends at the zip64 end record, so the base below must be
			// worked out from there.
			EndPosition = Zip64End;
		}
	}
	// Bytes in front of the archive (a self-extracting stub's) move every offset it records.
	if (DirectoryRelative > EndPosition || DirectorySize > EndPosition - DirectoryRelative)
	{
		return EResult::Damaged;
	}
	// The directory is taken to end exactly where the end record starts. An end record at 1000
	// with a recorded offset of 123 and size of 100 gives a Base of 777, the length of the stub in
	// front.
	const uint64_t Base = EndPosition - DirectoryRelative - DirectorySize;
	// The limit is applied before the buffer is allocated, so a declared size alone cannot claim
	// the memory.
	if (DirectorySize > Bounds.MaxDirectoryBytes)
	{
		return EResult::TooLarge;
	}
	Out.DirectoryOffset = Base + DirectoryRelative;
	std::vector<uint8_t> Directory(static_cast<size_t>(DirectorySize));
	if (DirectorySize > 0 && !ReadAt(Out.DirectoryOffset, Directory.data(), Directory.size()))
	{
		return EResult::Damaged;
	}
	const EResult Parsed = ParseRecords(Directory.data(), Directory.size(), Count, Base, Out);
	if (Parsed != EResult::Ok)
	{
		return Parsed;
	}
	// Each local header gives where its data starts; the library reads the data from there.
	for (FEntry& Entry : Out.Entries)
	{
		// The fixed header must lie wholly before the directory, carry its signature and give the
		// same name length as the directory record. The name's bytes themselves are not compared.
		uint8_t Local[LocalBytes];
		if (Entry.HeaderOffset > Out.DirectoryOffset || Out.DirectoryOffset - Entry.HeaderOffset < LocalBytes
			|| !ReadAt(Entry.HeaderOffset, Local, LocalBytes) || U32(Local) != LocalSignature || U16(Local + 26) != Entry.Name.size())
		{
			return EResult::Damaged;
		}
		// The extra field's length comes from the local header, since it may differ from the one
		// in the directory record. Whether the data then runs too far is left to HasSharedData.
		Entry.DataOffset = Entry.HeaderOffset + LocalBytes + U16(Local + 26) + U16(Local + 28);
	}
	return HasSharedData(Out) ? EResult::SharedData : EResult::Ok;
}

EResult ReadBytes(const uint8_t* Data, size_t Size, FDirectory& Out, const FBounds& Bounds)
{
	return Read(Size,
		[Data, Size](uint64_t Offset, void* Into, size_t Length) {
			// Written as a subtraction after the first test, because Offset + Length could wrap.
			if (Offset > Size || Length > Size - Offset)
			{
				return false;
			}
			std::memcpy(Into, Data + Offset, Length);
			return true;
		},
		Out, Bounds);
}

EResult ReadFile(const std::string& Path, FDirectory& Out, const FBounds& Bounds)
{
	// Cleared before the file is opened, so a failed open leaves no entries from an earlier read
	// in Out.
	Out = FDirectory();
	Out.Bounds = Bounds;
	const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
	if (Fd < 0)
	{
		return EResult::NotZip;
	}
	struct stat Stat{};
	EResult Result = EResult::NotZip;
	// Folders, pipes and devices stay NotZip: st_size tells the length of the contents only for a
	// regular file.
	if (::fstat(Fd, &Stat) == 0 && S_ISREG(Stat.st_mode))
	{
		Result = Read(uint64_t(Stat.st_size),
			[Fd](uint64_t Offset, void* Into, size_t Length) {
				uint8_t* To = static_cast<uint8_t*>(Into);
				while (Length > 0)
				{
					// pread may return fewer bytes than asked, so the loop goes on from where it
					// stopped. It takes the offset itself and leaves the descriptor's position
					// alone.
					const ssize_t Got = ::pread(Fd, To, Length, off_t(Offset));
					if (Got < 0 && errno == EINTR)
					{
						continue;
					}
					// Zero means the end of the file, which can come early if the file shrank
					// after fstat.
					if (Got <= 0)
					{
						return false;
					}
					To += Got;
					Offset += uint64_t(Got);
					Length -= size_t(Got);
				}
				return true;
			},
			Out, Bounds);
	}
	::close(Fd);
	return Result;
}
} // namespace ZipDirectory
