#pragma once

#include "VornicObject.h"

#include <vector>

namespace Vornic
{

class CVornicMatrix;

// Common base of the geometric objects reached through abstract accessors.
class CVornicBasicGeometry : public CVornicObject
{
public:
	~CVornicBasicGeometry() override;
};

// An abstract float triangle mesh: vertices, per-vertex normals and texels, triangles and
// (optionally) lines, all reached through virtual accessors with signed 32-bit indices.
class CVornicBasicMesh : public CVornicBasicGeometry
{
public:
	~CVornicBasicMesh() override;

	virtual void PushBackVertex(float x, float y, float z) = 0;
	virtual void PushBackNormal(float x, float y, float z) = 0;
	virtual void PushBackTexel(float u, float v) = 0;
	virtual void PushBackTriangle(int a, int b, int c) = 0;
	virtual void PushBackLine(int& a, int& b);
	virtual void GetVertexAt(int i, float& x, float& y, float& z) = 0;
	virtual void GetNormalAt(int i, float& x, float& y, float& z) = 0;
	virtual void GetTexelAt(int i, float& u, float& v) = 0;
	virtual void GetTriangleAt(int i, int& a, int& b, int& c) = 0;
	virtual void GetLineAt(int i, int& a, int& b);
	virtual int GetVertexCount() = 0;
	virtual int GetTrianglesCount() = 0;
	virtual int GetLinesCount();
	virtual bool TexelsExist() = 0;
	virtual bool NormalsExist() = 0;

	// map gets one entry per vertex: the number of its group of exactly equal values; firsts
	// gets one entry per group: its lowest vertex index. Groups are numbered in ascending
	// lexicographic order of their values. No tolerance: 0 and -0 are equal, NaN equals nothing.
	virtual void ComputeIdenticalVerticesMap(std::vector<int>& map, std::vector<int>& firsts);
	// The same over the normals; does nothing at all when there are none.
	virtual void ComputeIdenticalNormalsMap(std::vector<int>& map, std::vector<int>& firsts);
	// The same over the texels; does nothing at all when there are none.
	virtual void ComputeIdenticalTexelsMap(std::vector<int>& map, std::vector<int>& firsts);

	// Transforms the point in double precision and narrows it back.
	static void Transform(float& x, float& y, float& z, const CVornicMatrix& m);
	// Normalises in double precision (the zero vector gives (0, 0.85, 0)) and narrows it back.
	static void Normalize(float& x, float& y, float& z);

private:
	enum class eValueKind { Vertex, Normal, Texel };
	void ComputeIdenticalMap(eValueKind kind, std::vector<int>& map, std::vector<int>& firsts);
};

} // namespace Vornic
