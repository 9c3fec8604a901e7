// 3D nodes loaded from mesh files: a "<GUID>.drc" beside the document fills the node's tables from
// the draco mesh (x mirrored, v flipped); a node whose GUID text is not a GUID opens no file; a
// missing file gives no geometry, a broken one empty tables.
#include "Data/VornicGeometry.h"
#include "DracoDecoder/DracoDecoder.h"
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
constexpr const char* MeshGuid = "c0000000-0000-0000-0000-0000000000a1";

std::string ExternalNode(const char* Guid, const char* Name)
{
	return std::string("scenenodes { GUID: \"") + Guid + "\" Name: \"" + Name + "\" IsExternallyLoaded: true node3DObjectPacked { } }";
}

std::string Document(const std::string& Nodes)
{
	return "Version: 160005 Sections { Scenegraph { " + Nodes + " } }";
}

template <typename T>
const T* Table(const FVornicReadReferencePtr& Reference)
{
	return Reference ? Reference->Get<T>() : nullptr;
}
} // namespace

TEST(MeshFilesRead, DracoFileFillsTheNodeTables)
{
	FTempDir Folder;
	const fs::path Mesh = Folder.Path / (std::string(MeshGuid) + ".drc");
	ASSERT_TRUE(ReaderTest::Run("draco_encoder -i /usr/share/assimp/models/OBJ/spider.obj -o '" + Mesh.string() + "'"))
		<< "draco is needed (scripts/install-deps)";
	const std::string Bytes = ReadBytes(Mesh);
	VornicDraco::FMesh Expected;
	ASSERT_EQ(VornicDraco::DecodeMesh(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Expected), VornicDraco::EStatus::Ok);

	const FRead Read = ReadText(Folder, Document(ExternalNode(MeshGuid, "Spider")));
	ASSERT_TRUE(Read.Success());
	const TSharedPtr<FVornicLoaded3DNodeData> Node = Read.Node<FVornicLoaded3DNodeData>(TEXT("Spider"));
	ASSERT_TRUE(Node);
	const FVornicPositionTable* Positions = Table<FVornicPositionTable>(Node->PositionTable);
	const FVornicIndexTable* Indices = Table<FVornicIndexTable>(Node->IndexTable);
	const FVornicUVsTable* UVs = Table<FVornicUVsTable>(Node->UVsTable);
	const FVornicTangentsTable* Tangents = Table<FVornicTangentsTable>(Node->TangentsTable);
	ASSERT_TRUE(Positions && Indices && UVs && Tangents);
	ASSERT_EQ(Positions->GetNumVertices(), Expected.NumPoints);
	ASSERT_EQ(UVs->GetNumVertices(), Expected.NumPoints);
	ASSERT_EQ(Tangents->GetNumVertices(), Expected.NumPoints);
	ASSERT_EQ(Indices->GetNumIndices(), uint32(Expected.Faces.size()));
	for (uint32 Corner = 0; Corner < Indices->GetNumIndices(); ++Corner)
	{
		ASSERT_EQ((*Indices)[Corner], Expected.Faces[Corner]);
	}
	const VornicDraco::FAttribute& Position = *Expected.Find(VornicDraco::EAttributeType::Position);
	const VornicDraco::FAttribute& UV = *Expected.Find(VornicDraco::EAttributeType::TexCoord);
	for (uint32 Point = 0; Point < Expected.NumPoints; ++Point)
	{
		const float* P = &Position.Values[size_t(Position.PointToValue[Point]) * 3];
		ASSERT_EQ((*Positions)[Point], FVector3f(-P[0], P[1], P[2])) << Point;
		const float* T = &UV.Values[size_t(UV.PointToValue[Point]) * 2];
		ASSERT_EQ(UVs->GetUV(0, Point), FVector2f(T[0], 1.0f - T[1])) << Point;
	}
}

TEST(MeshFilesRead, NamesThatAreNotGuidsAndMissingOrBrokenFiles)
{
	FTempDir Folder;
	// A file with the node's text as its name exists, but that text is not a GUID.
	WriteBytes(Folder.Path / "notaguid.drc", "DRACO");
	WriteBytes(Folder.Path / "c0000000-0000-0000-0000-0000000000a3.drc", "DRACO\x02\x02\x01\x01\x00\x00\x07");
	const FRead Read = ReadText(Folder,
		Document(ExternalNode("notaguid", "Named") + ExternalNode("c0000000-0000-0000-0000-0000000000a2", "Missing") +
			ExternalNode("c0000000-0000-0000-0000-0000000000a3", "Broken")));
	ASSERT_TRUE(Read.Success());
	// Neither a name that is not a GUID nor a missing file gives the node geometry.
	for (const TCHAR* Name : {TEXT("Named"), TEXT("Missing")})
	{
		const TSharedPtr<FVornicLoaded3DNodeData> Node = Read.Node<FVornicLoaded3DNodeData>(Name);
		ASSERT_TRUE(Node);
		EXPECT_FALSE(Node->PositionTable);
		EXPECT_FALSE(Node->IndexTable);
	}
	// A file that does not decode gives empty tables.
	const TSharedPtr<FVornicLoaded3DNodeData> Broken = Read.Node<FVornicLoaded3DNodeData>(TEXT("Broken"));
	ASSERT_TRUE(Broken);
	const FVornicPositionTable* Positions = Table<FVornicPositionTable>(Broken->PositionTable);
	const FVornicIndexTable* Indices = Table<FVornicIndexTable>(Broken->IndexTable);
	ASSERT_TRUE(Positions && Indices);
	EXPECT_EQ(Positions->GetNumVertices(), 0u);
	EXPECT_EQ(Indices->GetNumIndices(), 0u);
}
