#pragma once

// Edge-collapse simplification of triangle meshes with quadric error metrics. It works in place on
// caller-owned single-precision arrays and keeps its cost arithmetic in double precision. Collapses
// that would turn a triangle over or break the manifold are refused; boundary edges are held in
// place by heavy planes perpendicular to their triangle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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

// A small set-like list of ints: the first 12 entries live in place (the list fills one cache
// line), more move to a heap block that doubles whenever it is full. Insert appends only what is
// not present; Erase removes the first occurrence keeping order.
class SmallIntArray
{
public:
	static constexpr int kInPlace = 12;

	// The in-place entries are left unset: only the first Size() of them are ever read.
	SmallIntArray() {}
	SmallIntArray(const SmallIntArray& other);
	SmallIntArray& operator=(const SmallIntArray& other);
	~SmallIntArray() { delete[] m_spill; }

	int Size() const { return m_size; }
	int operator[](int i) const { return Data()[i]; }
	const int* Data() const { return m_spill != nullptr ? m_spill : m_inline; }
	bool Contains(int value) const
	{
		const int* data = Data();
		for (int i = 0; i < m_size; ++i)
			if (data[i] == value)
				return true;
		return false;
	}
	void Insert(int value)
	{
		if (!Contains(value))
			Append(value);
	}
	// Appends a value the caller knows is not present.
	void Append(int value)
	{
		if (m_size == m_capacity)
			Grow();
		Data()[m_size++] = value;
	}
	void Erase(int value)
	{
		int* data = Data();
		// The first place of the value is found by selects, not by a branch per entry.
		int at = m_size;
		for (int i = m_size - 1; i >= 0; --i)
			at = data[i] == value ? i : at;
		if (at == m_size)
			return;
		--m_size;
		for (int j = at; j < m_size; ++j)
			data[j] = data[j + 1];
	}
	// Keeps, in order, the entries whose flag in live is set.
	void KeepLive(const char* live)
	{
		int* data = Data();
		int kept = 0;
		for (int i = 0; i < m_size; ++i)
		{
			const int value = data[i];
			data[kept] = value;
			kept += int(live[value] != 0);
		}
		m_size = kept;
	}
	void Clear();

private:
	int* Data() { return m_spill != nullptr ? m_spill : m_inline; }
	// Doubles the capacity, moving the entries to a heap block.
	void Grow();

	int m_size = 0;
	int m_capacity = kInPlace;
	int m_inline[kInPlace];
	int* m_spill = nullptr;
};

// The quadric of a vertex: the upper triangle of a symmetric 4x4 matrix in the order (0,0) (0,1)
// (0,2) (0,3) (1,1) (1,2) (1,3) (2,2) (2,3) (3,3), then two zeros, so that it is summed four
// entries at a time.
struct alignas(16) MDQuadric : std::array<float, 12>
{
};

// A vertex's edge and triangle lists, each in one cache line; its live flag is kept in an array
// of its own.
struct alignas(64) MDVertex
{
	SmallIntArray edges;
	SmallIntArray triangles;
};

// A vertex's mark in a walk and what the walk counted at it, side by side: the neighbourhood checks
// read both of a vertex at once.
struct MDMark
{
	unsigned int stamp = 0;
	int count = 0;
};

// What the walks over the mesh read of an edge; what its collapse would make is kept apart
// (MDCollapse), so that the walks stay in few cache lines.
struct MDEdge
{
	int first = 0;
	int second = 0;
	// Checked and refused: queued at RefusedCost.
	bool refused : 1 = false;
	// Its quadric cost is not a number: it never collapses.
	bool unusable : 1 = false;
	bool boundary : 1 = true;
	bool live : 1 = true;
};

// What collapsing an edge would make. The normal and texture coordinate after the collapse are
// kept in their own arrays, only when the decimator has normals or texture coordinates.
struct MDCollapse
{
	// The quadric error of the collapse, whether or not the collapse is allowed.
	double cost = 0.0;
	Vec3<float> position;
};

// One queued edge: its cost when it was queued or moved, which is the edge's cost, and its index
// as one 128-bit key, the cost's bits (mapped so that unsigned order is the order of the costs)
// above the index, so that ordering by (cost, index) is one unsigned comparison.
struct QueueEntry
{
	unsigned __int128 key = 0;
	int Edge() const { return static_cast<int>(static_cast<uint32_t>(key)); }
};

// The queue's heap array. Entry i is stored at place i + 7 of a block aligned to 128 bytes, so that
// the eight children 8i + 1 to 8i + 8 of an entry fill exactly two adjacent cache lines.
class MDHeapStorage
{
public:
	size_t Size() const { return m_size; }
	bool Empty() const { return m_size == 0; }
	void Clear() { m_size = 0; }
	QueueEntry& operator[](size_t i) { return m_block[i + kShift]; }
	const QueueEntry& operator[](size_t i) const { return m_block[i + kShift]; }
	QueueEntry& Back() { return m_block[m_size - 1 + kShift]; }
	void PushBack(const QueueEntry& entry)
	{
		if (m_size == m_capacity)
			Reserve(m_capacity * 2 + 16);
		m_block[kShift + m_size++] = entry;
	}
	void PopBack() { --m_size; }
	// Room for n entries; the entries held are kept.
	void Reserve(size_t n);
	void Release();

private:
	struct AlignedDelete
	{
		void operator()(QueueEntry* block) const;
	};
	static constexpr size_t kShift = 7;
	std::unique_ptr<QueueEntry[], AlignedDelete> m_block;
	size_t m_size = 0;
	size_t m_capacity = 0;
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
	// Collapses edges, cheapest first, while one can be collapsed, more vertices and triangles than
	// the targets live and the normalised error stays below the bound. Always true.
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
	// Collapses are checked only when their edge comes to the top of the queue: an edge is queued
	// by its quadric cost and its flip and manifold checks run when it is the cheapest. Every
	// collapse stamps the vertices around it as changed, which makes each edge at them due for
	// checking again, so the order of collapses is the one that checking every changed edge at
	// once would give. An edge checked since its ends last changed is queued at its quadric cost
	// (allowed) or at RefusedCost (refused). An edge never checked with ends never changed is
	// pending: a failed manifold check takes it out of the queue, a passed one leads to the flip
	// check.

	void InitializeQEM();
	void InitializePriorityQueue();
	// The quadric error of collapsing a and b; the new position, normal and texture coordinate go
	// to the references.
	double ComputeQuadricCost(int a, int b, int e);
	// The costs (and positions) of two edges into their collapses, computed side by side.
	void ComputeQuadricCosts(int e0, int e1);
	// Whether moving a and b to the position turns none of their triangles over.
	bool FlipTest(int a, int b, const Vec3<float>& position) const;
	bool ManifoldConstraint(int a, int b) const;
	// Whether v shares exactly one triangle with one of its neighbours.
	bool HasBoundaryEdge(int v) const;
	bool EdgeCollapse(double& cost);
	void EdgeCollapse(int keep, int remove);
	// Queues an edge of the kept vertex for checking at its new quadric cost.
	void RefreshEdge(int e);
	// Queues the edge at cost, or moves it there.
	void Queue(int e, double cost);
	// A refused edge, or one taken out of the queue: its ends are marked as having such edges.
	void Park(int e);
	// Queues again, at their cost, the refused and unqueued edges of v that do not touch keep.
	void Unpark(int v, int keep);

	// The queue: an eight-way min-heap of edges ordered by (cost, edge index).
	void HeapRemove(int e);
	void SiftUp(int slot);
	void SiftDown(int slot);

	Vec3<float>* m_positions = nullptr;
	unsigned long m_nVertices = 0;
	Vec3<float>* m_normals = nullptr;
	Vec2<float>* m_texCoords = nullptr;
	std::vector<MDVertex> m_vertices;
	std::vector<char> m_vertexLive;
	std::vector<MDQuadric> m_quadrics;
	std::vector<MDEdge> m_edges;
	std::vector<MDCollapse> m_collapses;
	std::vector<Vec3<float>> m_collapseNormals;
	std::vector<Vec2<float>> m_collapseTexCoords;
	MDHeapStorage m_heap;
	// Each edge's place in the heap, -1 when it is not queued.
	std::vector<int> m_slots;
	// The generation (one more per collapse, from 1) at which each edge was last checked, 0 for
	// never, and at which each vertex last changed, 0 for never.
	std::vector<unsigned int> m_checkedAt;
	std::vector<unsigned int> m_changedAt;
	unsigned int m_generation = 1;
	// A vertex that may have refused or unqueued edges (set when one is parked, cleared when its
	// edges are queued again).
	std::vector<char> m_mayHaveParked;
	Vec3<int>* m_triangles = nullptr;
	unsigned long m_nTriangles = 0;
	unsigned long m_nVerticesLive = 0;
	unsigned long m_nTrianglesLive = 0;
	unsigned long m_nEdgesLive = 0;
	double m_diagonal = 0.0;
	void (*m_callback)(double) = nullptr;
	std::vector<char> m_triangleLive;
	bool m_manifoldConstraint = true;
	// Some input triangle names one vertex at two corners.
	bool m_repeatedCorners = false;
	// No collapse has changed the vertices' lists since Initialize.
	bool m_listsAsBuilt = false;
	// Scratch marks for the neighbourhood checks: a stamp equals the current stamp when marked.
	mutable std::vector<MDMark> m_marks;
	// Where each vertex's neighbours start in Initialize's runs.
	std::vector<int> m_runStarts;
	mutable unsigned int m_stamp = 0;
	std::vector<int> m_scratchInts;
	std::vector<uint64_t> m_scratchPairs;

	static int m_texinterpmethod;
};

} // namespace VornicMeshDecimation
