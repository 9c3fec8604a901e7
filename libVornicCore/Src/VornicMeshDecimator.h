#pragma once

// Edge-collapse simplification of triangle meshes with quadric error metrics. It works in place on
// caller-owned single-precision arrays and keeps its cost arithmetic in double precision. Collapses
// that would turn a triangle over or break the manifold are refused; boundary edges are held in
// place by heavy planes perpendicular to their triangle.

#include <array>
#include <cstddef>
#include <queue>
#include <vector>

namespace VornicMeshDecimation
{

template <typename T>
struct Vec3
{
	T x{};
	T y{};
	T z{};
	Vec3() = default;
	Vec3(T a, T b, T c) : x(a), y(b), z(c) {}
	T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
	const T& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

template <typename T>
struct Vec2
{
	T x{};
	T y{};
	Vec2() = default;
	Vec2(T a, T b) : x(a), y(b) {}
};

// A small set-like list of ints: the first 16 entries live in place, more move to the heap.
// Insert appends only what is not present; Erase removes the first occurrence keeping order.
class SmallIntArray
{
public:
	int Size() const { return m_size; }
	int operator[](int i) const { return m_heap.empty() ? m_inline[static_cast<size_t>(i)] : m_heap[static_cast<size_t>(i)]; }
	bool Contains(int value) const;
	void Insert(int value);
	void Erase(int value);
	void Clear();

private:
	std::array<int, 16> m_inline{};
	std::vector<int> m_heap;
	int m_size = 0;
};

struct MDVertex
{
	SmallIntArray edges;
	SmallIntArray triangles;
	// Upper triangle of a symmetric 4x4 matrix: (0,0) (0,1) (0,2) (0,3) (1,1) (1,2) (1,3) (2,2) (2,3) (3,3).
	float quadric[10] = {};
	bool live = true;
	bool boundary = false;
};

struct MDEdge
{
	int first = 0;
	int second = 0;
	double cost = 0.0;
	Vec3<float> position;
	Vec3<float> normal;
	Vec2<float> texCoord;
	bool boundary = true;
	bool live = true;
};

struct MDEdgePriorityQueue
{
	int edge = 0;
	double cost = 0.0;
	// The smallest cost on top of a std::priority_queue.
	bool operator<(const MDEdgePriorityQueue& other) const { return cost > other.cost; }
};

class MeshDecimator
{
public:
	MeshDecimator();
	virtual ~MeshDecimator();
	MeshDecimator(const MeshDecimator&) = delete;
	MeshDecimator& operator=(const MeshDecimator&) = delete;

	// Takes the caller's arrays (normals and texCoords may be null) and builds vertices and edges.
	virtual void Initialize(unsigned long nVertices, unsigned long nTriangles, Vec3<float>* positions, Vec3<int>* triangles,
		Vec3<float>* normals, Vec2<float>* texCoords);
	// Collapses edges while the queue holds one, more vertices and triangles than the targets live
	// and the normalised error stays below the bound. Always true.
	bool Decimate(unsigned long targetVertices, unsigned long targetTriangles, double errorBound);
	// Writes the compact simplified mesh; the arrays need room for the live counts (normals and
	// texCoords only when the decimator holds them).
	void GetMeshData(Vec3<float>* positions, Vec3<int>* triangles, Vec3<float>* normals, Vec2<float>* texCoords) const;

	void setCallBack(void (*callback)(double)) { m_callback = callback; }
	static void setTextureInterpolationMethod(int method) { m_texinterpmethod = method; }
	void ReleaseMemory();

	unsigned long GetNVertices() const { return m_nVerticesLive; }
	unsigned long GetNTriangles() const { return m_nTrianglesLive; }
	unsigned long GetNEdges() const { return m_nEdgesLive; }
	bool HasNormals() const { return m_normals != nullptr; }
	bool HasTexCoords() const { return m_texCoords != nullptr; }

	int GetEdge(int a, int b) const;
	int GetTriangle(int a, int b, int c) const;
	int IsBoundaryEdge(int a, int b) const;
	bool IsBoundaryVertex(int v) const;

	// The largest finite double: the cost of a collapse that is refused.
	static constexpr double RefusedCost = 1.7976931348623157e308;

private:
	void InitializeQEM();
	void InitializePriorityQueue();
	double ComputeEdgeCost(int a, int b, Vec3<float>& position, Vec3<float>& normal, Vec2<float>& texCoord) const;
	bool ManifoldConstraint(int a, int b) const;
	bool EdgeCollapse(double& cost);
	void EdgeCollapse(int keep, int remove);
	void RefreshEdge(int e);

	Vec3<float>* m_positions = nullptr;
	unsigned long m_nVertices = 0;
	Vec3<float>* m_normals = nullptr;
	Vec2<float>* m_texCoords = nullptr;
	std::vector<MDVertex> m_vertices;
	std::vector<MDEdge> m_edges;
	std::priority_queue<MDEdgePriorityQueue> m_queue;
	Vec3<int>* m_triangles = nullptr;
	unsigned long m_nTriangles = 0;
	unsigned long m_nVerticesLive = 0;
	unsigned long m_nTrianglesLive = 0;
	unsigned long m_nEdgesLive = 0;
	double m_diagonal = 0.0;
	void (*m_callback)(double) = nullptr;
	std::vector<char> m_triangleLive;
	bool m_manifoldConstraint = true;

	static int m_texinterpmethod;
};

} // namespace VornicMeshDecimation
