// A decoder of draco-compressed triangle meshes (bitstream 2.2): the sequential and edgebreaker
// (standard and valence) connectivity encodings with their attribute encodings, as written by
// draco_encoder 1.5. Input is untrusted: every size is checked against the bytes that remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VornicDraco
{
enum class EAttributeType : int32_t
{
	Position = 0,
	Normal = 1,
	Color = 2,
	TexCoord = 3,
	Generic = 4,
};

// One attribute: NumValues values of NumComponents components each (converted to float), and the value
// index of every point (empty when point i uses value i).
struct FAttribute
{
	EAttributeType Type = EAttributeType::Generic;
	int32_t NumComponents = 0;
	uint32_t NumValues = 0;
	uint32_t UniqueId = 0;
	std::vector<float> Values;
	std::vector<uint32_t> PointToValue;
};

struct FMesh
{
	uint32_t NumPoints = 0;
	// Three point indices a face.
	std::vector<uint32_t> Faces;
	std::vector<FAttribute> Attributes;

	// The first attribute of the type, or null.
	const FAttribute* Find(EAttributeType Type) const
	{
		for (const FAttribute& Attribute : Attributes)
		{
			if (Attribute.Type == Type)
			{
				return &Attribute;
			}
		}
		return nullptr;
	}
};

enum class EStatus
{
	Ok,
	// Not a draco stream (no "DRACO" header).
	NotDraco,
	// A draco stream of a kind this decoder does not read (point clouds, other versions or methods).
	Unsupported,
	// Damaged or inconsistent data.
	Corrupt,
};

// Decodes a mesh from the bytes; on any status but Ok, Out is left empty and Error (when given) says why.
EStatus DecodeMesh(const uint8_t* Data, size_t Size, FMesh& Out, std::string* Error = nullptr);
} // namespace VornicDraco
