// Test helpers shared by the decoder's tests and the scene reader's: the draco streams of
// assimp-testmodels' glTF sample and draco_decoder's PLY output. Header only, for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VornicDraco::Testing
{
inline const std::string EngineDir = "/usr/share/assimp/models/glTF2/draco/";

inline std::vector<uint8_t> ReadAll(const std::string& Path)
{
	std::ifstream File(Path, std::ios::binary);
	return std::vector<uint8_t>((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// draco_decoder's PLY: vertex floats (position, then normal), faces with optional corner UVs.
struct FPly
{
	uint32_t NumVertices = 0;
	std::vector<std::string> Properties;
	std::vector<float> Vertices;
	std::vector<int32_t> Faces;
	std::vector<float> FaceUVs;
};

inline bool ReadPly(const std::string& Path, FPly& Out)
{
	const std::vector<uint8_t> Bytes = ReadAll(Path);
	const std::string Text(Bytes.begin(), Bytes.end());
	const size_t HeaderEnd = Text.find("end_header\n");
	if (HeaderEnd == std::string::npos)
	{
		return false;
	}
	uint32_t NumFaces = 0;
	bool bFaceUVs = false;
	size_t Line = 0;
	while (Line < HeaderEnd)
	{
		const size_t End = Text.find('\n', Line);
		const std::string Row = Text.substr(Line, End - Line);
		unsigned Count = 0;
		char Name[64] = {};
		if (std::sscanf(Row.c_str(), "element vertex %u", &Count) == 1)
		{
			Out.NumVertices = Count;
		}
		else if (std::sscanf(Row.c_str(), "element face %u", &Count) == 1)
		{
			NumFaces = Count;
		}
		else if (std::sscanf(Row.c_str(), "property float %63s", Name) == 1)
		{
			Out.Properties.push_back(Name);
		}
		else if (Row.find("texcoord") != std::string::npos)
		{
			bFaceUVs = true;
		}
		Line = End + 1;
	}
	size_t Offset = HeaderEnd + std::strlen("end_header\n");
	Out.Vertices.resize(size_t(Out.NumVertices) * Out.Properties.size());
	if (Offset + Out.Vertices.size() * 4 > Bytes.size())
	{
		return false;
	}
	std::memcpy(Out.Vertices.data(), Bytes.data() + Offset, Out.Vertices.size() * 4);
	Offset += Out.Vertices.size() * 4;
	for (uint32_t Face = 0; Face < NumFaces; ++Face)
	{
		if (Offset + 13 > Bytes.size() || Bytes[Offset] != 3)
		{
			return false;
		}
		int32_t Corners[3];
		std::memcpy(Corners, Bytes.data() + Offset + 1, 12);
		Out.Faces.insert(Out.Faces.end(), Corners, Corners + 3);
		Offset += 13;
		if (bFaceUVs)
		{
			const size_t Count = Offset < Bytes.size() ? Bytes[Offset] : 0;
			if (Count != 6 || Offset + 1 + Count * 4 > Bytes.size())
			{
				return false;
			}
			float UVs[6];
			std::memcpy(UVs, Bytes.data() + Offset + 1, 24);
			Out.FaceUVs.insert(Out.FaceUVs.end(), UVs, UVs + 6);
			Offset += 1 + Count * 4;
		}
	}
	return true;
}

// The draco streams of the glTF sample: one a bufferView, in file order.
inline std::vector<std::vector<uint8_t>> EngineStreams()
{
	std::vector<std::vector<uint8_t>> Streams;
	const std::vector<uint8_t> Json = ReadAll(EngineDir + "2CylinderEngine.gltf");
	const std::vector<uint8_t> Bin = ReadAll(EngineDir + "2CylinderEngine.bin");
	const std::string Text(Json.begin(), Json.end());
	size_t Cursor = Text.find("\"bufferViews\"");
	const size_t ListEnd = Text.find(']', Cursor);
	while (Cursor != std::string::npos && (Cursor = Text.find('{', Cursor)) < ListEnd)
	{
		const size_t Close = Text.find('}', Cursor);
		const std::string View = Text.substr(Cursor, Close - Cursor);
		auto Number = [&View](const char* Key)
		{
			const size_t At = View.find(Key);
			return At == std::string::npos ? 0ull : std::strtoull(View.c_str() + View.find(':', At) + 1, nullptr, 10);
		};
		const size_t Offset = Number("\"byteOffset\"");
		const size_t Length = Number("\"byteLength\"");
		if (Offset + Length <= Bin.size())
		{
			Streams.emplace_back(Bin.begin() + ptrdiff_t(Offset), Bin.begin() + ptrdiff_t(Offset + Length));
		}
		Cursor = Close;
	}
	return Streams;
}
} // namespace VornicDraco::Testing
