#include "ZipDirectory/CraftedZip.h"

#include <zlib.h>

#include <fstream>

namespace ZipDirectoryTesting
{
namespace
{
void Put16(std::string& Out, uint32_t Value)
{
	Out += char(Value & 0xFF);
	Out += char((Value >> 8) & 0xFF);
}

void Put32(std::string& Out, uint32_t Value)
{
	Put16(Out, Value & 0xFFFF);
	Put16(Out, Value >> 16);
}

void Put64(std::string& Out, uint64_t Value)
{
	Put32(Out, uint32_t(Value & 0xFFFFFFFFu));
	Put32(Out, uint32_t(Value >> 32));
}

std::string Deflate(const std::string& Content)
{
	z_stream Stream{};
	deflateInit2(&Stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
	std::string Out(deflateBound(&Stream, uLong(Content.size())), '\0');
	Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Content.data()));
	Stream.avail_in = uInt(Content.size());
	Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
	Stream.avail_out = uInt(Out.size());
	deflate(&Stream, Z_FINISH);
	Out.resize(Stream.total_out);
	deflateEnd(&Stream);
	return Out;
}
} // namespace

int FCraftedZip::AddLocal(const std::string& Name, const std::string& Content, bool bDeflate)
{
	const uint32_t Crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(Content.data()), uInt(Content.size())));
	return AddRecord(Name, bDeflate ? Deflate(Content) : Content, bDeflate ? 8 : 0, Crc, Content.size());
}

void FCraftedZip::AddDeclared(const std::string& Name, const std::string& Content, uint64_t DeclaredSize)
{
	const uint32_t Crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(Content.data()), uInt(Content.size())));
	List(Name, AddRecord(Name, Content, 0, Crc, DeclaredSize));
}

int FCraftedZip::AddRecord(const std::string& Name, const std::string& Data, uint16_t Method, uint32_t Crc, uint64_t UncompressedSize)
{
	FLocal Local;
	Local.Offset = Body.size();
	Local.Method = Method;
	Local.Crc = Crc;
	Local.CompressedSize = Data.size();
	Local.UncompressedSize = UncompressedSize;
	Put32(Body, 0x04034b50);
	Put16(Body, 20);
	Put16(Body, 0);
	Put16(Body, Local.Method);
	Put32(Body, 0);
	Put32(Body, Local.Crc);
	Put32(Body, uint32_t(Local.CompressedSize));
	Put32(Body, uint32_t(Local.UncompressedSize));
	Put16(Body, uint32_t(Name.size()));
	Put16(Body, 0);
	Body += Name;
	Body += Data;
	Locals.push_back(Local);
	return int(Locals.size() - 1);
}

void FCraftedZip::List(const std::string& Name, int Local)
{
	Listed.emplace_back(Name, Local);
}

std::string FCraftedZip::Bytes() const
{
	std::string Out = Body;
	const uint64_t DirectoryStart = Out.size();
	const uint32_t Marked = 0xFFFFFFFFu;
	for (const auto& [Name, Index] : Listed)
	{
		const FLocal& Local = Locals[size_t(Index)];
		Put32(Out, 0x02014b50);
		Put16(Out, bZip64 ? 45 : 20);
		Put16(Out, bZip64 ? 45 : 20);
		Put16(Out, 0);
		Put16(Out, Local.Method);
		Put32(Out, 0);
		Put32(Out, Local.Crc);
		Put32(Out, bZip64 ? Marked : uint32_t(Local.CompressedSize));
		Put32(Out, bZip64 ? Marked : uint32_t(Local.UncompressedSize));
		Put16(Out, uint32_t(Name.size()));
		Put16(Out, bZip64 ? 28 : 0);
		Put16(Out, 0);
		Put16(Out, 0);
		Put16(Out, 0);
		Put32(Out, 0);
		Put32(Out, bZip64 ? Marked : uint32_t(Local.Offset));
		Out += Name;
		if (bZip64)
		{
			Put16(Out, 0x0001);
			Put16(Out, 24);
			Put64(Out, Local.UncompressedSize);
			Put64(Out, Local.CompressedSize);
			Put64(Out, Local.Offset);
		}
	}
	const uint64_t DirectorySize = Out.size() - DirectoryStart;
	if (bZip64)
	{
		const uint64_t Zip64End = Out.size();
		Put32(Out, 0x06064b50);
		Put64(Out, 44);
		Put16(Out, 45);
		Put16(Out, 45);
		Put32(Out, 0);
		Put32(Out, 0);
		Put64(Out, Listed.size());
		Put64(Out, Listed.size());
		Put64(Out, DirectorySize);
		Put64(Out, DirectoryStart);
		Put32(Out, 0x07064b50);
		Put32(Out, 0);
		Put64(Out, Zip64End);
		Put32(Out, 1);
	}
	Put32(Out, 0x06054b50);
	Put16(Out, 0);
	Put16(Out, 0);
	Put16(Out, bZip64 ? 0xFFFF : uint32_t(Listed.size()));
	Put16(Out, bZip64 ? 0xFFFF : uint32_t(Listed.size()));
	Put32(Out, bZip64 ? Marked : uint32_t(DirectorySize));
	Put32(Out, bZip64 ? Marked : uint32_t(DirectoryStart));
	Put16(Out, 0);
	return Out;
}

bool FCraftedZip::Write(const std::string& Path) const
{
	std::ofstream File(Path, std::ios::binary | std::ios::trunc);
	const std::string Archive = Bytes();
	File.write(Archive.data(), std::streamsize(Archive.size()));
	return bool(File);
}

std::string SharedDataZip(size_t InflatedSize)
{
	FCraftedZip Zip;
	const int Shared = Zip.AddLocal("a.bin", std::string(InflatedSize, '\0'));
	for (const char* Name : {"a.bin", "b.bin", "c.bin"})
	{
		Zip.List(Name, Shared);
	}
	return Zip.Bytes();
}
} // namespace ZipDirectoryTesting
