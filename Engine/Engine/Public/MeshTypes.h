// Element ids of mesh descriptions: vertices, vertex instances (a vertex with its own normal, UVs
// and colour on one corner), triangles, polygons, polygon groups (sections) and edges.
#pragma once

#include "CoreMinimal.h"

struct FElementID
{
	FElementID() = default;
	explicit FElementID(int32 InIDValue) : IDValue(InIDValue) {}
	int32 GetValue() const { return IDValue; }
	bool IsValid() const { return IDValue != INDEX_NONE; }
	bool operator==(const FElementID& Other) const { return IDValue == Other.IDValue; }
	bool operator!=(const FElementID& Other) const { return IDValue != Other.IDValue; }
	bool operator<(const FElementID& Other) const { return IDValue < Other.IDValue; }

protected:
	int32 IDValue = INDEX_NONE;
};

#define VORNIC_MESH_ELEMENT_ID(Name) \
	struct Name : public FElementID \
	{ \
		using FElementID::FElementID; \
		static const Name Invalid; \
	}; \
	inline const Name Name::Invalid = Name(); \
	inline uint32 GetTypeHash(const Name& ID) { return uint32(ID.GetValue()); }

VORNIC_MESH_ELEMENT_ID(FVertexID)
VORNIC_MESH_ELEMENT_ID(FVertexInstanceID)
VORNIC_MESH_ELEMENT_ID(FEdgeID)
VORNIC_MESH_ELEMENT_ID(FTriangleID)
VORNIC_MESH_ELEMENT_ID(FPolygonID)
VORNIC_MESH_ELEMENT_ID(FPolygonGroupID)

#undef VORNIC_MESH_ELEMENT_ID
