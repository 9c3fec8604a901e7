// The decoder against Debian's draco tools: the 34 streams of assimp-testmodels' 2CylinderEngine
// (standard and valence edgebreaker), streams draco_encoder makes at the sequential, standard and
// valence levels (with texture coordinates on seams, and with metadata) decode to the same points,
// faces and values as draco_decoder's PLY; other kinds are refused, and truncated or altered
// streams never crash.
#include "DracoDecoder/DracoDecoder.h"
#include "DracoDecoder/DracoTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace VornicDraco;
using namespace VornicDraco::Testing;

namespace
{
const std::string Spider = "/usr/share/assimp/models/OBJ/spider.obj";

void WriteAll(const std::string& Path, const uint8_t* Data, size_t Size)
{
	std::ofstream File(Path, std::ios::binary);
	File.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
}

class FTempDir
{
public:
	FTempDir()
	{
		char Template[] = "/tmp/draco-test-XXXXXX";
		Path = mkdtemp(Template);
	}
	~FTempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
	std::string Path;
};

bool RunQuiet(const std::string& Command)
{
	return std::system((Command + " >/dev/null 2>&1").c_str()) == 0;
}

// Compares a decoded mesh with draco_decoder's PLY of the same stream, value for value.
void ExpectSameAsReference(const FMesh& Mesh, const FPly& Ply, const std::string& What)
{
	ASSERT_EQ(Mesh.NumPoints, Ply.NumVertices) << What;
	ASSERT_EQ(Mesh.Faces.size(), Ply.Faces.size()) << What;
	for (size_t Corner = 0; Corner < Mesh.Faces.size(); ++Corner)
	{
		ASSERT_EQ(int64_t(Mesh.Faces[Corner]), int64_t(Ply.Faces[Corner])) << What << " corner " << Corner;
	}
	const size_t Stride = Ply.Properties.size();
	const FAttribute* Sources[2] = {Mesh.Find(EAttributeType::Position), Mesh.Find(EAttributeType::Normal)};
	ASSERT_NE(Sources[0], nullptr) << What;
	ASSERT_EQ(Stride, Sources[1] ? 6u : 3u) << What;
	size_t Mismatches = 0;
	auto ValueAt = [](const FAttribute& Attribute, uint32_t Point, int Component)
	{
		const uint32_t Value = Attribute.PointToValue.empty() ? Point : Attribute.PointToValue[Point];
		return Attribute.Values[size_t(Value) * size_t(Attribute.NumComponents) + size_t(Component)];
	};
	for (uint32_t Point = 0; Point < Mesh.NumPoints; ++Point)
	{
		for (size_t Property = 0; Property < Stride; ++Property)
		{
			const FAttribute& Attribute = *Sources[Property / 3];
			const float Expected = Ply.Vertices[size_t(Point) * Stride + Property];
			const float Actual = ValueAt(Attribute, Point, int(Property % 3));
			Mismatches += std::memcmp(&Expected, &Actual, 4) != 0;
		}
	}
	EXPECT_EQ(Mismatches, 0u) << What;
	if (!Ply.FaceUVs.empty())
	{
		const FAttribute* UVs = Mesh.Find(EAttributeType::TexCoord);
		ASSERT_NE(UVs, nullptr) << What;
		size_t UVMismatches = 0;
		for (size_t Corner = 0; Corner < Mesh.Faces.size(); ++Corner)
		{
			for (int Component = 0; Component < 2; ++Component)
			{
				UVMismatches += Ply.FaceUVs[Corner * 2 + size_t(Component)] != ValueAt(*UVs, Mesh.Faces[Corner], Component);
			}
		}
		EXPECT_EQ(UVMismatches, 0u) << What;
	}
}

// Decodes a stream file with both decoders and compares.
void ExpectMatchesDracoDecoder(const std::string& DrcPath, const std::string& What)
{
	const std::vector<uint8_t> Bytes = ReadAll(DrcPath);
	FMesh Mesh;
	std::string Error;
	ASSERT_EQ(DecodeMesh(Bytes.data(), Bytes.size(), Mesh, &Error), EStatus::Ok) << What << ": " << Error;
	const std::string PlyPath = DrcPath + ".ply";
	ASSERT_TRUE(RunQuiet("draco_decoder -i '" + DrcPath + "' -o '" + PlyPath + "'")) << "draco is needed (scripts/install-deps)";
	FPly Ply;
	ASSERT_TRUE(ReadPly(PlyPath, Ply)) << What;
	ExpectSameAsReference(Mesh, Ply, What);
}

// Everything a consumer indexes with is in range.
void ExpectConsistent(const FMesh& Mesh)
{
	ASSERT_EQ(Mesh.Faces.size() % 3, 0u);
	for (const uint32_t Point : Mesh.Faces)
	{
		ASSERT_LT(Point, Mesh.NumPoints);
	}
	for (const FAttribute& Attribute : Mesh.Attributes)
	{
		ASSERT_EQ(Attribute.Values.size(), size_t(Attribute.NumValues) * size_t(Attribute.NumComponents));
		ASSERT_TRUE(Attribute.PointToValue.empty() || Attribute.PointToValue.size() == Mesh.NumPoints);
	}
}
} // namespace

TEST(DracoDecoder, EngineStreamsMatchDracoDecoder)
{
	const std::vector<std::vector<uint8_t>> Streams = EngineStreams();
	ASSERT_EQ(Streams.size(), 34u) << "assimp-testmodels is needed (scripts/install-deps)";
	FTempDir Dir;
	bool bTraversals[3] = {};
	for (size_t Index = 0; Index < Streams.size(); ++Index)
	{
		const std::vector<uint8_t>& Stream = Streams[Index];
		ASSERT_GT(Stream.size(), 12u);
		bTraversals[Stream[11] % 3] = true;
		const std::string Path = Dir.Path + "/" + std::to_string(Index) + ".drc";
		WriteAll(Path, Stream.data(), Stream.size());
		ExpectMatchesDracoDecoder(Path, "stream " + std::to_string(Index));
	}
	EXPECT_TRUE(bTraversals[0] && bTraversals[2]) << "standard and valence traversals";
}

TEST(DracoDecoder, EncoderLevelsMatchDracoDecoder)
{
	FTempDir Dir;
	const struct
	{
		const char* Name;
		const char* Options;
		uint8_t Method;
	} Cases[] = {
		{"sequential", "-cl 0", 0},
		{"standard", "-cl 5", 1},
		{"valence", "-cl 10", 1},
		{"metadata", "--metadata", 1},
		{"fine", "-cl 7 -qp 20 -qt 20 -qn 16", 1},
	};
	for (const auto& Case : Cases)
	{
		const std::string Path = Dir.Path + "/" + Case.Name + ".drc";
		ASSERT_TRUE(RunQuiet("draco_encoder -i " + Spider + " -o '" + Path + "' " + Case.Options)) << "draco is needed (scripts/install-deps)";
		const std::vector<uint8_t> Bytes = ReadAll(Path);
		ASSERT_GT(Bytes.size(), 9u);
		EXPECT_EQ(Bytes[8], Case.Method) << Case.Name;
		ExpectMatchesDracoDecoder(Path, Case.Name);
	}
}

TEST(DracoDecoder, OtherKindsAreRefused)
{
	FTempDir Dir;
	FMesh Mesh;
	const std::string Path = Dir.Path + "/points.drc";
	ASSERT_TRUE(RunQuiet("draco_encoder -point_cloud -i " + Spider + " -o '" + Path + "'"));
	const std::vector<uint8_t> Points = ReadAll(Path);
	EXPECT_EQ(DecodeMesh(Points.data(), Points.size(), Mesh), EStatus::Unsupported);
	const uint8_t NotDraco[] = "DRACA\x02\x02\x01\x01\x00\x00";
	EXPECT_EQ(DecodeMesh(NotDraco, sizeof(NotDraco), Mesh), EStatus::NotDraco);
	EXPECT_EQ(DecodeMesh(nullptr, 0, Mesh), EStatus::NotDraco);
	std::vector<uint8_t> OldVersion = EngineStreams().at(0);
	OldVersion[6] = 1;
	EXPECT_EQ(DecodeMesh(OldVersion.data(), OldVersion.size(), Mesh), EStatus::Unsupported);
	EXPECT_TRUE(Mesh.Faces.empty() && Mesh.Attributes.empty());
}

// Every truncation and flips of every byte of a standard, a valence and a sequential stream (two
// tests each, taking every other length and byte): a status, never a crash, and whatever decodes
// stays in range.
class DamagedStreams : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(DamagedStreams, NeverCrash)
{
	const auto [Kind, Part] = GetParam();
	std::vector<uint8_t> Stream;
	FTempDir Dir;
	if (Kind < 2)
	{
		const std::vector<std::vector<uint8_t>> Streams = EngineStreams();
		ASSERT_EQ(Streams.size(), 34u);
		Stream = Streams[Kind == 0 ? 2 : 9];
	}
	else
	{
		ASSERT_TRUE(RunQuiet("draco_encoder -cl 0 -i /usr/share/assimp/models/PLY/cube_uv.ply -o '" + Dir.Path + "/cube.drc'"));
		Stream = ReadAll(Dir.Path + "/cube.drc");
	}
	ASSERT_GT(Stream.size(), 12u);
	for (size_t Length = size_t(Part); Length < Stream.size(); Length += 2)
	{
		FMesh Mesh;
		if (DecodeMesh(Stream.data(), Length, Mesh) == EStatus::Ok)
		{
			ExpectConsistent(Mesh);
		}
	}
	std::vector<uint8_t> Altered = Stream;
	for (size_t Byte = size_t(Part); Byte < Altered.size(); Byte += 2)
	{
		for (const uint8_t Mask : {uint8_t(0xff), uint8_t(0x01)})
		{
			Altered[Byte] ^= Mask;
			FMesh Mesh;
			if (DecodeMesh(Altered.data(), Altered.size(), Mesh) == EStatus::Ok)
			{
				ExpectConsistent(Mesh);
			}
			Altered[Byte] ^= Mask;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStreams, ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(0, 1)),
	[](const ::testing::TestParamInfo<std::tuple<int, int>>& Info)
	{
		const int Kind = std::get<0>(Info.param);
		return std::string(Kind == 0 ? "Standard" : (Kind == 1 ? "Valence" : "Sequential")) + std::to_string(std::get<1>(Info.param));
	});
