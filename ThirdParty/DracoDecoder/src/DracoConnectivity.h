// The connectivity part of a draco mesh stream (sequential or edgebreaker), and what the attribute
// decoders need from it.
#pragma once

#include "DracoBits.h"
#include "DracoTables.h"

#include <string>

namespace VornicDraco::Detail
{
// Meshes with more faces are refused before anything is allocated for them (the stream cannot
// bound the count: a regular mesh's symbols may cost next to no bits).
constexpr uint32_t MaxFaces = 1u << 25;

// Connectivity of one attribute with seams (edgebreaker streams only).
struct FAttributeData
{
	int32_t DecoderId = -1;
	// False once a per-vertex decoder claims the data (the attribute then follows the mesh's table).
	bool bConnectivityUsed = true;
	std::vector<int32_t> SeamCorners;
	FAttributeCornerTable Table;
	FEncodingData Encoding;
};

struct FConnectivity
{
	bool bEdgebreaker = false;
	uint32_t NumPoints = 0;
	// The point of every corner (three a face).
	std::vector<uint32_t> CornerToPoint;

	// Edgebreaker only.
	FCornerTable Corners;
	std::vector<FAttributeData> AttributeData;
	FEncodingData PositionEncoding;
	int32_t PositionDecoderId = -1;

	FConnectivity() = default;
	FConnectivity(const FConnectivity&) = delete;
	FConnectivity& operator=(const FConnectivity&) = delete;
};

// Each returns false with Error set on a damaged stream.
bool DecodeSequentialConnectivity(FBuffer& Buffer, FConnectivity& Out, std::string& Error);
bool DecodeEdgebreakerConnectivity(FBuffer& Buffer, uint8_t TraversalType, FConnectivity& Out, std::string& Error);
} // namespace VornicDraco::Detail
