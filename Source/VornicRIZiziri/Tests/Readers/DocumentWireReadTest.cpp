// Geometry tables read straight from the document's bytes give what protobuf would: values stored
// packed, unpacked and in several runs, the last GUID of a table; shapes the direct read does not
// take (a section's data stored twice) are parsed whole, and a GUID that is not UTF-8 or an overlong
// tag or length fails the read.
#include "Data/VornicGeometry.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "ReaderTestKit.h"
#include "Readers/VornicLoadedLights.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicLoadedTables.h"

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
std::string VarintField(uint32 Number, uint64 Value)
{
	return Tag(Number, 0) + Varint(Value);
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

// Field numbers are the stored format: documents written elsewhere carry them. One document built by
// hand from those numbers reaches a field of every schema file.
TEST(DocumentWireRead, StoredFieldNumbersOfEverySchemaFile)
{
	FTempDir Folder;
	const char* const TransformKey = "a0000000-0000-0000-0000-000000000001";
	const char* const LightKey = "b0000000-0000-0000-0000-000000000001";
	const char* const MaterialKey = "d0000000-0000-0000-0000-000000000001";
	// Matrix: m00 1, m03 1, m11 6, m22 11, m33 16.
	const std::string Matrix = Fixed64(1, 1) + Fixed64(4, 1) + Fixed64(6, 1) + Fixed64(11, 1) + Fixed64(16, 1);
	const std::string Transform = Len(1, TransformKey) + Len(2, Matrix);
	// Light: guid 1, basiclight 20 { LightPower 3, pointlight 9 }.
	const std::string Light = Len(1, LightKey) + Len(20, Fixed64(3, 2) + Len(9, ""));
	// Material: GUID 1, Data 2 { Name 1, GeneralData 2 { Alpha 5 } }.
	const std::string Material = Len(1, MaterialKey) + Len(2, Len(1, "Red") + Len(2, Fixed64(5, 0.5)));
	// SceneNode: GUID 1, Name 2, TransformGUID 3, nodeLight 12 { lightGuid 1 }, action 14 { basicaction 1
	// { url 1 { url 1 } } }.
	const std::string LampNode = Len(1, "c0000000-0000-0000-0000-000000000001") + Len(2, "Lamp") + Len(3, TransformKey) + Len(12, Len(1, LightKey)) +
		Len(14, Len(1, Len(1, Len(1, "https://example.org"))));
	// nodeQuiz 31 { quizData 1 { title 1, type 2 }, width 3 }.
	const std::string QuizNode =
		Len(1, "c0000000-0000-0000-0000-000000000002") + Len(2, "Quiz") + Len(31, Len(1, Len(1, "Safety") + Len(2, "Quiz")) + Fixed64(3, 2));
	// SceneGraph: scenenodes 1, materials 2, transforms 3, lights 8, worldScaleFactor 22.
	const std::string Graph = Len(2, Material) + Len(3, Transform) + Len(8, Light) + Len(1, LampNode) + Len(1, QuizNode) + Fixed64(22, 2);
	// Section: Scenegraph 2, SceneRenderInfo 3 { vrinfo 19 { EnableFog 1 } }, Animation 4
	// { theKeyFrameManager 1 { LastFrameNumber 5, name 8 } }, VRData 5 { eventsvariables 4 { UUID 1, Name 2,
	// type 4 } }, Queries 6 { SceneNodeQueries 1 { guid 1, rootClause 2 { NodeType 1 } } }.
	const std::string Sections = Len(4, Len(2, Graph)) + Len(4, Len(3, Len(19, VarintField(1, 1)))) +
		Len(4, Len(4, Len(1, VarintField(5, 30) + Len(8, "Main")))) +
		Len(4, Len(5, Len(4, Len(1, "e0000000-0000-0000-0000-000000000001") + Len(2, "Score") + VarintField(4, 2)))) +
		Len(4, Len(6, Len(1, Len(1, "f0000000-0000-0000-0000-000000000001") + Len(2, VarintField(1, 2)))));
	// Document: Version 5, documentSettings 7 { isVRMenuDisabled 19, VRHandOpacity 26 }, readOnly 8,
	// Locales 10 { LocaleName 1, LocaleTag 2 }, PublisherID 11, DashboardProjectName 13.
	const std::string Document = VarintField(5, 160005) + Len(7, VarintField(19, 1) + Fixed64(26, 0.5)) + VarintField(8, 1) +
		Len(10, Len(1, "Deutsch") + Len(2, "de")) + VarintField(11, 9) + Len(13, "Plant") + Sections;
	WriteBytes(Folder.Path / "numbers.vrsim", Document);
	const FRead Read = ReadDocument(Folder.File("numbers.vrsim"));
	ASSERT_TRUE(Read.Success());

	const FVornicReaderPackage& P = Read.Package();
	EXPECT_TRUE(P.bReadOnly);
	EXPECT_EQ(P.PublisherID, 9);
	EXPECT_EQ(P.DashboardProjectName, TEXT("Plant"));
	EXPECT_EQ(P.Locales.FindRef(TEXT("de")), TEXT("Deutsch"));
	ASSERT_TRUE(P.PermissionGUISettings);
	EXPECT_FALSE(P.PermissionGUISettings->Settings.bVRMenuEnabled);
	EXPECT_TRUE(P.PermissionGUISettings->Settings.bVRCatalogEnabled);
	EXPECT_EQ(P.PermissionGUISettings->Settings.VRHandOpacity, 0.5f);
	EXPECT_EQ(P.WorldScaleFactor, 2.0f);

	const TSharedPtr<FVornicLoadedLightNodeData> Lamp = Read.Node<FVornicLoadedLightNodeData>(TEXT("Lamp"));
	ASSERT_TRUE(Lamp);
	ASSERT_EQ(Lamp->GetLoadedActorType(), EVornicLoadedActorKind::LightNode);
	EXPECT_TRUE(Lamp->Light);
	EXPECT_TRUE(Lamp->GlobalTransform.GetTranslation().Equals(FVector(-200, 0, 0)));
	ASSERT_EQ(Lamp->Actions.Num(), 1);
	ASSERT_EQ(Lamp->Actions[0]->GetActionType(), 3);
	EXPECT_EQ(StaticCastSharedPtr<FVornicLoadedURLAction>(Lamp->Actions[0])->URL, TEXT("https://example.org"));
	const TArray<FVornicLoadedDataPtr> Lights = Read.OfKind(EVornicLoadedKind::Light);
	ASSERT_EQ(Lights.Num(), 1);
	const TSharedPtr<FVornicLoadedBasicLight> Basic = StaticCastSharedPtr<FVornicLoadedLight>(Lights[0])->BasicLight;
	ASSERT_TRUE(Basic);
	EXPECT_EQ(Basic->LightType, FVornicLoadedBasicLight::Point);
	EXPECT_FLOAT_EQ(Basic->AttenuationRadius, 20.0f);

	const TSharedPtr<FVornicLoadedMaterial> Red = Read.Manager->MapEntity<FVornicLoadedMaterial>(Key(MaterialKey));
	ASSERT_TRUE(Red && Red->BasicMaterial);
	EXPECT_EQ(Red->Name, TEXT("Red"));
	EXPECT_EQ(Red->BasicMaterial->ScalarParams.Last().Key, FName(TEXT("Alpha")));
	EXPECT_EQ(Red->BasicMaterial->ScalarParams.Last().Value, 0.5f);

	const TSharedPtr<FVornicLoadedQuizNodeData> Quiz = Read.Node<FVornicLoadedQuizNodeData>(TEXT("Quiz"));
	ASSERT_TRUE(Quiz && Quiz->GetLoadedActorType() == EVornicLoadedActorKind::QuizNode && Quiz->QuizData);
	EXPECT_EQ(Quiz->Width, 2.0);
	EXPECT_EQ(Quiz->QuizData->Title, TEXT("Safety"));
	EXPECT_EQ(Quiz->QuizData->QuizType, 0);

	ASSERT_TRUE(P.RenderInfo);
	EXPECT_TRUE(P.RenderInfo->RenderInfo.bFogEnabled);
	ASSERT_TRUE(P.MainAnimation);
	EXPECT_EQ(P.MainAnimation->Name, TEXT("Main"));
	EXPECT_EQ(P.MainAnimation->LastFrameNumber, 30);

	const TArray<FVornicLoadedDataPtr> Events = Read.OfKind(EVornicLoadedKind::VREventData);
	ASSERT_EQ(Events.Num(), 1);
	const FVornicLoadedVREventData& Logic = static_cast<const FVornicLoadedVREventData&>(*Events[0]);
	ASSERT_EQ(Logic.Variables.Num(), 1);
	EXPECT_EQ(Logic.Variables[0]->Name, TEXT("Score"));
	EXPECT_EQ(Logic.Variables[0]->Type, EVariableType::INTEGER);

	const TArray<FVornicLoadedDataPtr> Queries = Read.OfKind(EVornicLoadedKind::Query);
	ASSERT_EQ(Queries.Num(), 1);
	const FVornicSceneNodeQuery* Query = Queries[0]->Reference->Get<FVornicSceneNodeQuery>();
	ASSERT_TRUE(Query && Query->RootClause);
	EXPECT_EQ(Query->RootClause->NodeType, EQueryClauseNodeType::And);
}
