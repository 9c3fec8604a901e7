// Geometry tables read straight from the document's bytes give what protobuf would: values stored
// packed, unpacked and in several runs, the last GUID of a table; shapes the direct read does not
// take (a section's data stored twice) are parsed whole, and a GUID that is not UTF-8 or an overlong
// tag or length fails the read.
#include "Data/VornicGeometry.h"
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ReaderTest;

namespace
{
// A small protobuf writer for hand-made documents.
std::string Varint(uint64 Value)
{
	std::string Out;
	while (Value >= 0x80)
	{
		Out.push_back(char(uint8(Value) | 0x80));
		Value >>= 7;
	}
	Out.push_back(char(Value));
	return Out;
}
std::string Tag(uint32 Number, uint32 Type)
{
	return Varint((uint64(Number) << 3) | Type);
}
std::string Len(uint32 Number, const std::string& Payload)
{
	return Tag(Number, 2) + Varint(Payload.size()) + Payload;
}
std::string Doubles(std::initializer_list<double> Values)
{
	std::string Out;
	for (const double Value : Values)
	{
		char Bytes[8];
		std::memcpy(Bytes, &Value, 8);
		Out.append(Bytes, 8);
	}
	return Out;
}
std::string Fixed64(uint32 Number, double Value)
{
	return Tag(Number, 1) + Doubles({Value});
}

const char* const TableGuid = "10000000-0000-0000-0000-000000000001";
const char* const SecondGuid = "10000000-0000-0000-0000-000000000002";
const char* const PolygonGuid = "40000000-0000-0000-0000-000000000001";

std::string Document(const std::string& SectionPayload)
{
	return Tag(5, 0) + Varint(160005) + Len(4, SectionPayload);
}

const FVornicPositionTable* Positions(const FRead& Read, const char* Guid)
{
	const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key(Guid));
	return Record && Record->Reference ? Record->Reference->Get<FVornicPositionTable>() : nullptr;
}
} // namespace

TEST(DocumentWireRead, PackedUnpackedAndSplitValues)
{
	FTempDir Folder;
	// Vertex table: a first GUID replaced by the second, values packed, then one unpacked, then
	// packed again; polygon table: packed indices, then one unpacked.
	const std::string Vertices = Len(1, "wrong") + Len(2, Doubles({1, 2, 3, 4})) + Fixed64(2, 5) + Len(2, Doubles({6})) + Len(1, TableGuid);
	const std::string Polygons = Len(1, PolygonGuid) + Len(2, Varint(0) + Varint(1)) + Tag(2, 0) + Varint(uint64(1) << 33 | 2);
	const std::string Graph = Len(4, Vertices) + Len(7, Polygons) + Len(4, Len(1, SecondGuid));
	WriteBytes(Folder.Path / "scene.vrsim", Document(Len(2, Graph)));
	const FRead Read = ReadDocument(Folder.File("scene.vrsim"));
	ASSERT_TRUE(Read.Success());
	const FVornicPositionTable* Table = Positions(Read, TableGuid);
	ASSERT_TRUE(Table);
	ASSERT_EQ(Table->GetNumVertices(), 2u);
	EXPECT_EQ((*Table)[0], FVector3f(-1, 2, 3));
	EXPECT_EQ((*Table)[1], FVector3f(-4, 5, 6));
	EXPECT_EQ(Table->BoundsMin, FVector(-4, 2, 3));
	const FVornicPositionTable* Empty = Positions(Read, SecondGuid);
	ASSERT_TRUE(Empty);
	EXPECT_EQ(Empty->GetNumVertices(), 0u);
	const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key(PolygonGuid));
	ASSERT_TRUE(Record && Record->Reference);
	const FVornicIndexTable* Indices = Record->Reference->Get<FVornicIndexTable>();
	ASSERT_EQ(Indices->GetNumIndices(), 3u);
	EXPECT_EQ((*Indices)[0], 0u);
	EXPECT_EQ((*Indices)[1], 1u);
	// A varint wider than 32 bits keeps its low 32 bits, as protobuf does.
	EXPECT_EQ((*Indices)[2], 2u);
}

TEST(DocumentWireRead, OtherShapesAreParsedWhole)
{
	FTempDir Folder;
	// The scene graph stored twice in one section: protobuf merges the two.
	const std::string First = Len(4, Len(1, TableGuid) + Len(2, Doubles({1, 2, 3})));
	const std::string Second = Len(4, Len(1, SecondGuid) + Len(2, Doubles({4, 5, 6})));
	WriteBytes(Folder.Path / "twice.vrsim", Document(Len(2, First) + Len(2, Second)));
	const FRead Twice = ReadDocument(Folder.File("twice.vrsim"));
	ASSERT_TRUE(Twice.Success());
	ASSERT_TRUE(Positions(Twice, TableGuid));
	ASSERT_TRUE(Positions(Twice, SecondGuid));
	EXPECT_EQ((*Positions(Twice, SecondGuid))[0], FVector3f(-4, 5, 6));

	// A table GUID that is not UTF-8 fails the read, as it fails protobuf's parse.
	WriteBytes(Folder.Path / "bad.vrsim", Document(Len(2, Len(4, Len(1, std::string("\xff\xfe", 2)) + Len(2, Doubles({1, 2, 3}))))));
	const FRead Bad = ReadDocument(Folder.File("bad.vrsim"));
	EXPECT_FALSE(Bad.Success());
	EXPECT_EQ(Bad.ErrorCode(), 0);

	// Inside a table that is read from the bytes, a tag or a length longer than five bytes fails the
	// read as it fails protobuf's, though the table itself is never handed to protobuf.
	const std::string LongTag = std::string("\x90\x80\x80\x80\x80\x00", 6) + Varint(2);
	const std::string LongLength = Tag(2, 2) + std::string("\x81\x80\x80\x80\x80\x00", 6) + Varint(2);
	for (const std::string& Values : {LongTag, LongLength})
	{
		WriteBytes(Folder.Path / "long.vrsim", Document(Len(2, Len(7, Len(1, PolygonGuid) + Values))));
		EXPECT_FALSE(ReadDocument(Folder.File("long.vrsim")).Success());
	}
}

TEST(DocumentWireRead, PackedIndicesOfTenBytesAreReadAndLongerOrCutOnesFailAtAnyPlace)
{
	FTempDir Folder;
	// A varint of ten bytes (nine that continue it) is whole; one of eleven is not, nor a run whose last
	// byte continues a varint. Each is put after 0 to 16 one-byte indices, so that it starts at every
	// place within the eight-byte steps the run is counted in, and spans two of them.
	const std::string TenBytes = std::string(9, '\x80') + '\x01';
	const std::string ElevenBytes = std::string(10, '\x80') + '\x01';
	for (int32 Before = 0; Before <= 16; ++Before)
	{
		const std::string Lead(size_t(Before), '\x07');
		const int32 After = 3 - (Before + 1) % 3;
		const std::string Tail(size_t(After), '\x05');
		auto Read = [&](const std::string& Packed) {
			WriteBytes(Folder.Path / "packed.vrsim", Document(Len(2, Len(7, Len(1, PolygonGuid) + Len(2, Packed)))));
			return ReadDocument(Folder.File("packed.vrsim"));
		};
		const FRead Whole = Read(Lead + TenBytes + Tail);
		ASSERT_TRUE(Whole.Success()) << Before;
		const FVornicLoadedDataPtr Record = Whole.Manager->MapEntity(Key(PolygonGuid));
		ASSERT_TRUE(Record && Record->Reference) << Before;
		const FVornicIndexTable* Indices = Record->Reference->Get<FVornicIndexTable>();
		ASSERT_EQ(Indices->GetNumIndices(), uint32(Before + 1 + After)) << Before;
		// The ten-byte value keeps its low 32 bits (none set); its neighbours are read whole.
		EXPECT_EQ((*Indices)[Before], 0u) << Before;
		EXPECT_EQ((*Indices)[Before + 1], 5u) << Before;
		if (Before > 0)
		{
			EXPECT_EQ((*Indices)[Before - 1], 7u) << Before;
		}
		EXPECT_FALSE(Read(Lead + ElevenBytes + Tail).Success()) << Before;
		EXPECT_FALSE(Read(Lead + TenBytes + Tail + '\x81').Success()) << Before;
	}
}

TEST(DocumentWireRead, FieldsTheSchemaDoesNotKnowAreSkippedAtEveryLevel)
{
	FTempDir Folder;
	// One unknown field of each wire type (varint, fixed64, length, fixed32) under numbers the
	// document, the section, the scene graph and the tables leave unused.
	auto Unknown = [](uint32 Number) {
		return Tag(Number, 0) + Varint(300) + Fixed64(Number + 1, 2.5) + Len(Number + 2, "x") + Tag(Number + 3, 5) + std::string(4, '\x01');
	};
	const std::string Vertices = Unknown(40) + Len(1, TableGuid) + Unknown(3) + Len(2, Doubles({1, 2, 3}));
	const std::string Polygons = Len(1, PolygonGuid) + Unknown(7) + Len(2, Varint(0) + Varint(1) + Varint(2));
	const std::string Node = Len(1, "c0000000-0000-0000-0000-000000000001") + Len(2, "N") + Unknown(90);
	const std::string Graph = Unknown(12) + Len(4, Vertices) + Len(1, Node) + Len(7, Polygons) + Unknown(40);
	const std::string Section = Unknown(20) + Len(1, "graph") + Len(2, Graph) + Unknown(30);
	WriteBytes(Folder.Path / "unknown.vrsim", Unknown(50) + Tag(5, 0) + Varint(160005) + Len(4, Section) + Unknown(60));
	const FRead Read = ReadDocument(Folder.File("unknown.vrsim"));
	ASSERT_TRUE(Read.Success());
	EXPECT_TRUE(Read.Node(TEXT("N")));
	EXPECT_FALSE(Read.Package().bViewerOnly);
	const FVornicPositionTable* Table = Positions(Read, TableGuid);
	ASSERT_TRUE(Table);
	ASSERT_EQ(Table->GetNumVertices(), 1u);
	EXPECT_EQ((*Table)[0], FVector3f(-1, 2, 3));
	const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key(PolygonGuid));
	ASSERT_TRUE(Record && Record->Reference);
	EXPECT_EQ(Record->Reference->Get<FVornicIndexTable>()->GetNumIndices(), 3u);
}
