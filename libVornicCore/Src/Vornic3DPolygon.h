#pragma once

#include "Vornic3DVertex.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicVerticiesTable;
class CVornicVerticiesNormalsTable;

// An integer approximation of the length of v (a whole number; a few per cent off).
float Fast_Distance_3D(CVornic3DVertex v);

// The vertex indices of a face: up to four live in place (triangles and quads need no block of
// their own), more in a heap block whose size is the next power of two. 20 bytes on 4-byte
// alignment, so that a triangle face is one 24-byte object.
#pragma pack(push, 4)
class CVornicPolygonIndices
{
public:
	CVornicPolygonIndices() = default;
	CVornicPolygonIndices(size_t n, unsigned int value) { resize(n, value); }
	CVornicPolygonIndices(std::initializer_list<unsigned int> values) { assign(values.begin(), values.end()); }
	CVornicPolygonIndices(const CVornicPolygonIndices& other) { assign(other.data(), other.data() + other.size()); }
	CVornicPolygonIndices& operator=(const CVornicPolygonIndices& other);
	~CVornicPolygonIndices();

	size_t size() const { return m_size; }
	bool empty() const { return m_size == 0; }
	unsigned int* data() { return m_size <= kInPlace ? m_inline : m_heap; }
	const unsigned int* data() const { return m_size <= kInPlace ? m_inline : m_heap; }
	unsigned int& operator[](size_t i) { return data()[i]; }
	unsigned int operator[](size_t i) const { return data()[i]; }

	void assign(const unsigned int* first, const unsigned int* last)
	{
		// In place over in place (most faces): no call.
		const size_t n = static_cast<size_t>(last - first);
		if (m_size > kInPlace || n > kInPlace)
			return AssignBlock(first, n);
		for (size_t i = 0; i < n; ++i)
			m_inline[i] = first[i];
		m_size = static_cast<uint32_t>(n);
	}
	void assign(const int* first, const int* last);
	void resize(size_t n, unsigned int value);
	void push_back(unsigned int value) { resize(m_size + 1, value); }
	void pop_back() { resize(m_size - 1, 0); }

private:
	static constexpr uint32_t kInPlace = 4;

	void AssignBlock(const unsigned int* first, size_t n);

	union
	{
		unsigned int m_inline[kInPlace] = {};
		// More than kInPlace indices.
		unsigned int* m_heap;
	};
	uint32_t m_size = 0;
};
#pragma pack(pop)

// One face: a list of vertex indices (at least three entries) and the number of corners set.
class CVornic3DPolygon
{
public:
	// Faces come by the million and each is its own object: they are carved from shared blocks and
	// freed into a per-thread list that the next face takes from.
	static void* operator new(size_t size);
	static void operator delete(void* pointer, size_t size) noexcept;

	// Makes a run of faces on the calling thread (a table read from a file makes a million) with
	// one look-up of that thread's free list instead of one per face. Each face is the one
	// CVornic3DPolygon(indices, n) makes and is freed with delete like any other. A run is used
	// only on the thread that made it.
	class CRun
	{
	public:
		CRun();
		CVornic3DPolygon* Make(const unsigned int* indices, unsigned int n);

	private:
		void* m_carver;
	};

	CVornic3DPolygon();
	CVornic3DPolygon(int a, int b, int c);
	CVornic3DPolygon(int* indices, int n);

	void AddCorner(int index);
	void PopLastCorner();
	unsigned int NumberOfCorners() const;
	unsigned int CornerCount() const { return m_count; }
	unsigned int VertexIndex(unsigned int i) const;
	unsigned int* At(unsigned int i);
	const CVornicPolygonIndices& Indices() const { return m_indices; }

	bool IsForwordFace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals);
	float Area(CVornicVerticiesTable* vertices, bool fast);
	float LongestDimention(CVornicVerticiesTable* vertices, bool fast);

	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool ReadFromArchive(CVornicArchiveBase* archive);

private:
	struct FromRun
	{
	};
	CVornic3DPolygon(FromRun, const unsigned int* indices, unsigned int n);

	CVornicPolygonIndices m_indices;
	unsigned int m_count = 0;
};

} // namespace Vornic
