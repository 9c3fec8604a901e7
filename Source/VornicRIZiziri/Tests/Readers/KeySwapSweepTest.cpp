// Keys of the wrong kind: every key field of the scene fixture is set, one at a time, to every key
// of another kind (a node's vertex table naming a polygon table, a transform naming a light, two
// tables of different kinds under one key, ...). Each read runs to its end without a crash (under the
// sanitizers too), and a reference to the wrong kind of entity is read as a missing one.
#include "KeySwapKit.h"
#include "ReaderTestKit.h"

#include "Document.pb.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ReaderTest;

namespace
{
constexpr int Parts = 4;

class KeySwapSweep : public ::testing::TestWithParam<int>
{
};

VornicProtoBuf::Document Fixture(const FTempDir& Folder)
{
	VornicProtoBuf::Document Document;
	EXPECT_TRUE(EncodeFixture("scene.txtpb", Folder.Path / "whole.vrsim"));
	EXPECT_TRUE(Document.ParseFromString(ReadBytes(Folder.Path / "whole.vrsim")));
	return Document;
}

// The key field of that name on the named node or one of its parts (its mesh, its light, ...).
const KeySwap::FKeyField* FieldOfNode(const KeySwap::FDocumentKeys& Keys, const VornicProtoBuf::Document& Document, const char* Node, const char* Name)
{
	for (const VornicProtoBuf::Section& Section : Document.sections())
	{
		for (const VornicProtoBuf::SceneNode& Each : Section.scenegraph().scenenodes())
		{
			if (Each.name() != Node)
			{
				continue;
			}
			std::vector<const google::protobuf::Message*> Parts = {&Each};
			std::vector<const google::protobuf::FieldDescriptor*> Present;
			Each.GetReflection()->ListFields(Each, &Present);
			for (const google::protobuf::FieldDescriptor* Part : Present)
			{
				if (Part->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE && !Part->is_repeated())
				{
					Parts.push_back(&Each.GetReflection()->GetMessage(Each, Part));
				}
			}
			for (const KeySwap::FKeyField& Field : Keys.Fields)
			{
				if (Field.Field->name() == Name && std::find(Parts.begin(), Parts.end(), Field.Owner) != Parts.end())
				{
					return &Field;
				}
			}
		}
	}
	return nullptr;
}

FRead ReadSwapped(const FTempDir& Folder, const VornicProtoBuf::Document& Document)
{
	WriteBytes(Folder.Path / "swapped.vrsim", Document.SerializeAsString());
	return ReadDocument(Folder.File("swapped.vrsim"));
}
} // namespace

TEST_P(KeySwapSweep, EveryKeyInTheWrongPlaceIsReadWithoutACrash)
{
	FTempDir Folder;
	VornicProtoBuf::Document Document = Fixture(Folder);
	const KeySwap::FDocumentKeys Keys(Document);
	ASSERT_GT(Keys.Keys.size(), 50u);
	const std::vector<KeySwap::FSwap> Swaps = KeySwap::EverySwap(Keys);
	ASSERT_GT(Swaps.size(), 2000u);
	for (size_t Index = size_t(GetParam()); Index < Swaps.size(); Index += Parts)
	{
		const KeySwap::FSwap& Swap = Swaps[Index];
		const std::string Was = Keys.Get(*Swap.Field);
		Keys.Set(*Swap.Field, Swap.Key);
		const FRead Read = ReadSwapped(Folder, Document);
		for (const FVornicLoadedDataPtr& Record : Read.Records)
		{
			ASSERT_TRUE(Record.IsValid()) << Swap.Describe(Keys);
		}
		Keys.Set(*Swap.Field, Was);
	}
}

INSTANTIATE_TEST_SUITE_P(Fixture, KeySwapSweep, ::testing::Range(0, Parts));

// The key of the right kind resolves; the same field naming another kind of table, a light or a
// node resolves to nothing, as a key that names nothing.
TEST(KeysOfTheWrongKind, AreMissingKeys)
{
	FTempDir Folder;
	VornicProtoBuf::Document Document = Fixture(Folder);
	const KeySwap::FDocumentKeys Keys(Document);
	const FRead Whole = ReadSwapped(Folder, Document);
	const TSharedPtr<FVornicLoaded3DNodeData> Mesh = Whole.Node<FVornicLoaded3DNodeData>(TEXT("Mesh"));
	ASSERT_TRUE(Mesh.IsValid());
	ASSERT_TRUE(Mesh->PositionTable && Mesh->TangentsTable && Mesh->IndexTable && Mesh->TransformReference);
	ASSERT_TRUE(Whole.Node<FVornicLoadedLightNodeData>(TEXT("Lamp"))->Light);

	struct FCase
	{
		const char* Site;
		const char* Node;
		const char* Key;
		TFunction<bool(const FRead&)> IsMissing;
	};
	const char* const Polygons = "40000000-0000-0000-0000-000000000001";
	const char* const Vertices = "10000000-0000-0000-0000-000000000001";
	const char* const Transform = "90000000-0000-0000-0000-000000000001";
	const char* const Light = "b0000000-0000-0000-0000-000000000001";
	const FCase Cases[] = {
		{"VerticesTable", "Mesh", Polygons, [](const FRead& R) { return !R.Node<FVornicLoaded3DNodeData>(TEXT("Mesh"))->PositionTable; }},
		{"NormalsTable", "Mesh", Vertices, [](const FRead& R) { return !R.Node<FVornicLoaded3DNodeData>(TEXT("Mesh"))->TangentsTable; }},
		{"PolygonsTable", "Mesh", Light, [](const FRead& R) { return !R.Node<FVornicLoaded3DNodeData>(TEXT("Mesh"))->IndexTable; }},
		{"TransformGUID", "Mesh", Vertices, [](const FRead& R) { return !R.Node(TEXT("Mesh"))->TransformReference; }},
		{"lightGuid", "Lamp", Vertices, [](const FRead& R) { return !R.Node<FVornicLoadedLightNodeData>(TEXT("Lamp"))->Light; }},
		{"lightGuid", "Lamp", Transform, [](const FRead& R) { return !R.Node<FVornicLoadedLightNodeData>(TEXT("Lamp"))->Light; }},
		{"MaterialGUID", "Mesh", Transform, [](const FRead& R) { return !R.Node<FVornicLoaded3DNodeData>(TEXT("Mesh"))->Material; }},
	};
	for (const FCase& Case : Cases)
	{
		const KeySwap::FKeyField* Field = FieldOfNode(Keys, Document, Case.Node, Case.Site);
		ASSERT_NE(Field, nullptr) << Case.Site;
		const std::string Was = Keys.Get(*Field);
		Keys.Set(*Field, Case.Key);
		const FRead Read = ReadSwapped(Folder, Document);
		EXPECT_TRUE(Case.IsMissing(Read)) << Case.Site << " -> " << Case.Key;
		Keys.Set(*Field, Was);
	}
}
