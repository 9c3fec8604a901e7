#pragma once

// A float triangle/quad mesh with per-vertex normals and texture coordinates, vertex welding and
// face-normal computation.

#include <map>
#include <vector>

struct ON_3fPoint
{
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
};

struct ON_2fPoint
{
	float x = 0.0f;
	float y = 0.0f;
};

// Vectors share the point layout.
using ON_3fVector = ON_3fPoint;

// A colour packed into 32 bits.
struct ON_Color
{
	unsigned int value = 0;
};

// Principal curvatures at a vertex.
struct ON_SurfaceCurvature
{
	double k1 = 0.0;
	double k2 = 0.0;
};

struct ON_MeshFace
{
	// A triangle repeats its third index in vi[3].
	int vi[4] = {0, 0, 0, 0};
	bool IsTriangle() const { return vi[2] == vi[3]; }
	bool IsQuad() const { return vi[2] != vi[3]; }
};

class ON_Mesh
{
public:
	std::vector<ON_3fPoint> m_V;
	std::vector<ON_3fPoint> m_N;
	std::vector<ON_2fPoint> m_T;
	std::vector<ON_MeshFace> m_F;
	// Unit face normals, one per face once computed (the zero vector for a degenerate face).
	std::vector<ON_3fVector> m_FN;
	// Optional per-vertex colours and curvatures, and n-gons as lists of vertex indices.
	std::vector<ON_Color> m_C;
	std::vector<ON_SurfaceCurvature> m_K;
	std::vector<std::vector<int>> m_Ngons;

	virtual ~ON_Mesh() = default;
	int VertexCount() const { return static_cast<int>(m_V.size()); }
	int FaceCount() const { return static_cast<int>(m_F.size()); }
	bool HasVertexColors() const { return !m_V.empty() && m_C.size() == m_V.size(); }
	bool HasPrincipalCurvatures() const { return !m_V.empty() && m_K.size() == m_V.size(); }
	// Caches derived from the faces; this mesh keeps none, so there is nothing to drop.
	void DestroyPartition() {}
	void DestroyTopology() {}
	// Vertex normals as the unit sum of the unit normals of the faces around each vertex; false
	// when no face has a normal. A vertex with no such face gets the zero vector.
	bool ComputeVertexNormals();
	// One normal per face from FaceNormal; false when no face has one.
	bool ComputeFaceNormals();
	bool HasFaceNormals() const { return !m_F.empty() && m_FN.size() == m_F.size(); }
	// Scale every non-zero normal to unit length.
	bool UnitizeFaceNormals();
	bool UnitizeVertexNormals();

	bool HasVertexNormals() const { return !m_V.empty() && m_N.size() == m_V.size(); }
	bool HasTextureCoordinates() const { return !m_V.empty() && m_T.size() == m_V.size(); }

	// Merges vertices with exactly equal positions (and normals and texture coordinates unless
	// ignored); faces are renumbered and faces that become degenerate are dropped. When faces
	// are dropped, faceMap receives new face index -> old face index; otherwise it stays empty.
	void CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates, std::map<int, int>* faceMap);

	// The unit normal of face f from the cross product of its diagonals (for a triangle, of two
	// edges); false for a degenerate face or one whose corners are not vertices of the mesh.
	bool FaceNormal(int f, double normal[3]) const;
};
