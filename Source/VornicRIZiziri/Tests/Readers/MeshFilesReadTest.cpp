// 3D nodes loaded from mesh files: a "<GUID>.drc" beside the document fills the node's tables as
// draco_decoder reads the file (x mirrored, v flipped); a node whose GUID text is not a GUID opens no file; a
// missing file gives no geometry, a broken one empty tables.
#include "Data/VornicGeometry.h"
#include "DracoDecoder/DracoTestFiles.h"
#include "ReaderTestKit.h"
#include "ScopedSetting.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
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

// The glTF sample's 34 streams and one of draco_encoder's sequential level, each stored as the
// "<GUID>.drc" of a node, against draco_decoder's PLY of the same file.
TEST(MeshFilesRead, DracoFilesFillTheNodeTables)
{
	FTempDir Folder;
	std::vector<std::vector<uint8_t>> Streams = VornicDraco::Testing::EngineStreams();
	ASSERT_EQ(Streams.size(), 34u) << "assimp-testmodels is needed (scripts/install-deps)";
	const fs::path Sequential = Folder.Path / "sequential.drc";
	ASSERT_TRUE(ReaderTest::Run("draco_encoder -cl 0 -i /usr/share/assimp/models/OBJ/spider.obj -o '" + Sequential.string() + "'"))
		<< "draco is needed (scripts/install-deps)";
	Streams.push_back(VornicDraco::Testing::ReadAll(Sequential.string()));
	ASSERT_EQ(Streams.back()[8], 0) << "sequential connectivity";

	std::string Nodes;
	std::vector<VornicDraco::Testing::FPly> References(Streams.size());
	for (size_t Index = 0; Index < Streams.size(); ++Index)
	{
		char Guid[64];
		std::snprintf(Guid, sizeof(Guid), "c1000000-0000-0000-0000-0000000000%02zx", Index);
		const fs::path File = Folder.Path / (std::string(Guid) + ".drc");
		WriteBytes(File, std::string(Streams[Index].begin(), Streams[Index].end()));
		ASSERT_TRUE(ReaderTest::Run("draco_decoder -i '" + File.string() + "' -o '" + File.string() + ".ply'"));
		ASSERT_TRUE(VornicDraco::Testing::ReadPly(File.string() + ".ply", References[Index]));
		Nodes += ExternalNode(Guid, ("Mesh" + std::to_string(Index)).c_str());
	}
	const FRead Read = ReadText(Folder, Document(Nodes));
	ASSERT_TRUE(Read.Success());
	for (size_t Index = 0; Index < Streams.size(); ++Index)
	{
		const VornicDraco::Testing::FPly& Ply = References[Index];
		const TSharedPtr<FVornicLoaded3DNodeData> Node = Read.Node<FVornicLoaded3DNodeData>(FString::Printf(TEXT("Mesh%d"), int32(Index)));
		ASSERT_TRUE(Node);
		const FVornicPositionTable* Positions = Table<FVornicPositionTable>(Node->PositionTable);
		const FVornicIndexTable* Indices = Table<FVornicIndexTable>(Node->IndexTable);
		const FVornicUVsTable* UVs = Table<FVornicUVsTable>(Node->UVsTable);
		ASSERT_TRUE(Positions && Indices && UVs);
		ASSERT_EQ(Positions->GetNumVertices(), Ply.NumVertices) << Index;
		ASSERT_EQ(Indices->GetNumIndices(), uint32(Ply.Faces.size())) << Index;
		const size_t Stride = Ply.Properties.size();
		for (uint32 Point = 0; Point < Ply.NumVertices; ++Point)
		{
			const float* P = &Ply.Vertices[Point * Stride];
			ASSERT_EQ((*Positions)[Point], FVector3f(-P[0], P[1], P[2])) << Index << " point " << Point;
		}
		for (uint32 Corner = 0; Corner < Indices->GetNumIndices(); ++Corner)
		{
			ASSERT_EQ(int64((*Indices)[Corner]), int64(Ply.Faces[Corner])) << Index << " corner " << Corner;
			if (!Ply.FaceUVs.empty())
			{
				const FVector2f UV = UVs->GetUV(0, (*Indices)[Corner]);
				ASSERT_EQ(UV, FVector2f(Ply.FaceUVs[Corner * 2], 1.0f - Ply.FaceUVs[Corner * 2 + 1])) << Index << " corner " << Corner;
			}
		}
		EXPECT_EQ(UVs->GetNumVertices(), Ply.FaceUVs.empty() ? 0u : Ply.NumVertices);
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

// A mesh file larger than its cap is not read: the node gets no geometry, as for a missing file.
TEST(MeshFilesRead, AMeshFilePastItsCapIsNotRead)
{
	FTempDir Folder;
	const std::vector<std::vector<uint8_t>> Streams = VornicDraco::Testing::EngineStreams();
	ASSERT_FALSE(Streams.empty()) << "assimp-testmodels is needed (scripts/install-deps)";
	const char* Guid = "c2000000-0000-0000-0000-000000000001";
	fs::path File = Folder.Path / Guid;
	File += ".drc";
	WriteBytes(File, std::string(reinterpret_cast<const char*>(Streams[0].data()), Streams[0].size()));
	{
		const VornicTest::ScopedSetting Cap(TEXT("VornicDocuments"), TEXT("MaxDracoFileBytes"), FString::Printf(TEXT("%d"), int32(Streams[0].size()) - 1));
		const FRead Read = ReadText(Folder, Document(ExternalNode(Guid, "Capped")));
		ASSERT_TRUE(Read.Success());
		const TSharedPtr<FVornicLoaded3DNodeData> Node = Read.Node<FVornicLoaded3DNodeData>(TEXT("Capped"));
		ASSERT_TRUE(Node);
		EXPECT_FALSE(Node->PositionTable);
	}
	const FRead Read = ReadText(Folder, Document(ExternalNode(Guid, "Capped")));
	ASSERT_TRUE(Read.Success());
	const TSharedPtr<FVornicLoaded3DNodeData> Node = Read.Node<FVornicLoaded3DNodeData>(TEXT("Capped"));
	ASSERT_TRUE(Node);
	const FVornicPositionTable* Positions = Table<FVornicPositionTable>(Node->PositionTable);
	ASSERT_TRUE(Positions);
	EXPECT_GT(Positions->GetNumVertices(), 0u);
}
