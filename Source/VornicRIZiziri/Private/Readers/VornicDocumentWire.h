// The document's geometry tables read straight from its wire bytes. A scene graph's vertex, normal
// and polygon tables are most of a document; instead of having protobuf build them as messages that
// the reader then converts, the document is split: the tables become spans of their stored values
// (read into the engine's tables in one pass), and everything else is parsed by protobuf as usual.
#pragma once

#include "CoreMinimal.h"

#include <cstring>
#include <string>
#include <vector>

namespace VornicDocumentWire
{
// Stored values of one table field, in the document's bytes: little-endian doubles, or varints.
struct FSpan
{
	const uint8* Data = nullptr;
	size_t Size = 0;
};

// One Vector3DTable or PolyTable: its GUID text (the last stored) and its value runs in stored order.
struct FTable
{
	std::string Guid;
	std::vector<FSpan> Spans;
	// The number of values (doubles or varints) in all spans.
	size_t NumValues = 0;
};

struct FGraphTables
{
	bool bPresent = false;
	std::vector<FTable> Vertices;
	std::vector<FTable> Normals;
	std::vector<FTable> Polygons;
};

// Splits a document: OutStripped gets its bytes without the vertex, normal and polygon tables of its
// scene graphs, OutTables one entry a stored section (bPresent for a scene graph section). False when
// the bytes are not a document of the plain shape this expects (the caller then parses them whole,
// so that a damaged document fails exactly as protobuf says).
bool SplitDocument(const uint8* Data, size_t Size, std::string& OutStripped, std::vector<FGraphTables>& OutTables);

// The table's doubles as one run of little-endian 8-byte values (NumValues of them): the span itself
// when there is one, else the spans gathered into Scratch.
const uint8* Doubles(const FTable& Table, std::vector<uint8>& Scratch);

// A stored double (the document is little-endian, as the host).
inline double DoubleAt(const uint8* Run, size_t Index)
{
	double Value;
	std::memcpy(&Value, Run + Index * 8, 8);
	return Value;
}

// The varints of the spans as 32-bit values (the low bits, as protobuf keeps them), in order.
void ReadUInt32s(const FTable& Table, uint32* Out, size_t Count);
} // namespace VornicDocumentWire
