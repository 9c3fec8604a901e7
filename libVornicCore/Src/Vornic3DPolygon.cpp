#include "Vornic3DPolygon.h"

#include "VornicArchiveBase.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>
#include <cmath>
#include <cstdint>

namespace Vornic
{

// In 64-bit integers: the same result as 32-bit ones wherever they hold the sum, and still a length
// for coordinates whose 1024ths do not fit 32 bits (a narrowing past the range, or an overflowing
// sum, would give a negative or wrapped length). Magnitudes beyond 2^52 1024ths are cut there; a
// coordinate that is not a number counts as 0.
float Fast_Distance_3D(CVornic3DVertex v)
{
	const auto fixed = [](double x) {
		const double scaled = std::fabs(x) * 1024.0;
		if (!(scaled >= 0.0))
			return int64_t {0};
		return scaled < 4503599627370496.0 ? static_cast<int64_t>(scaled) : int64_t {4503599627370496};
	};
	int64_t a = fixed(v.X());
	int64_t b = fixed(v.Y());
	int64_t c = fixed(v.Z());
	if (a < b)
		std::swap(a, b);
	if (a < c)
		std::swap(a, c);
	if (b < c)
		std::swap(b, c);
	const int64_t d = (a + (c >> 2) + (b >> 5) * 11) >> 10;
	return static_cast<float>(d);
}

namespace
{
// The heap block's size for n indices (n above the in-place count).
size_t BlockSize(size_t n)
{
	size_t size = 8;
	while (size < n)
		size *= 2;
	return size;
}
} // namespace

CVornicPolygonIndices& CVornicPolygonIndices::operator=(const CVornicPolygonIndices& other)
{
	if (this != &other)
		assign(other.data(), other.data() + other.size());
	return *this;
}

CVornicPolygonIndices::~CVornicPolygonIndices()
{
	if (m_size > kInPlace)
		delete[] m_heap;
}

// The new indices are in place before the old block goes, so a source inside it stays readable
// and a failed allocation leaves the list as it was.
void CVornicPolygonIndices::AssignBlock(const unsigned int* first, size_t n)
{
	unsigned int* old = m_size > kInPlace ? m_heap : nullptr;
	if (n <= kInPlace)
		std::copy(first, first + n, m_inline);
	else
	{
		auto* block = new unsigned int[BlockSize(n)];
		std::copy(first, first + n, block);
		m_heap = block;
	}
	m_size = static_cast<uint32_t>(n);
	delete[] old;
}

void CVornicPolygonIndices::assign(const int* first, const int* last)
{
	// An int and an unsigned int share their bits (and may alias).
	assign(reinterpret_cast<const unsigned int*>(first), reinterpret_cast<const unsigned int*>(last));
}

void CVornicPolygonIndices::resize(size_t n, unsigned int value)
{
	if (m_size > kInPlace && n <= kInPlace)
	{
		unsigned int* block = m_heap;
		std::copy(block, block + n, m_inline);
		delete[] block;
	}
	else if (n <= kInPlace)
		std::fill(m_inline + std::min<size_t>(m_size, n), m_inline + n, value);
	else if (m_size <= kInPlace)
	{
		auto* block = new unsigned int[BlockSize(n)];
		std::copy(m_inline, m_inline + m_size, block);
		std::fill(block + m_size, block + n, value);
		m_heap = block;
	}
	else
	{
		if (BlockSize(n) != BlockSize(m_size))
		{
			auto* block = new unsigned int[BlockSize(n)];
			std::copy(m_heap, m_heap + std::min<size_t>(m_size, n), block);
			delete[] m_heap;
			m_heap = block;
		}
		if (n > m_size)
			std::fill(m_heap + m_size, m_heap + n, value);
	}
	m_size = static_cast<uint32_t>(n);
}

namespace
{
// Blocks of faces: made under a lock, kept for the process (so every face stays reachable), carved
// without one; a freed face goes to the freeing thread's list.
constexpr size_t kFacesPerBlock = 4096;

struct FreeFace
{
	FreeFace* next;
};

union FaceSlot
{
	FreeFace free;
	alignas(CVornic3DPolygon) unsigned char bytes[sizeof(CVornic3DPolygon)];
};

struct FaceCarver
{
	FreeFace* free = nullptr;
	FaceSlot* block = nullptr;
	size_t used = kFacesPerBlock;
};

std::mutex& BlocksLock()
{
	static std::mutex* lock = new std::mutex();
	return *lock;
}

std::vector<std::unique_ptr<FaceSlot[]>>& Blocks()
{
	static auto* blocks = new std::vector<std::unique_ptr<FaceSlot[]>>();
	return *blocks;
}

thread_local FaceCarver t_carver;

// A new block is made out of line: the common case stays a few instructions.
[[gnu::noinline]] void NewBlock(FaceCarver& carver)
{
	std::unique_ptr<FaceSlot[]> block(new FaceSlot[kFacesPerBlock]);
	carver.block = block.get();
	carver.used = 0;
	const std::lock_guard<std::mutex> hold(BlocksLock());
	Blocks().push_back(std::move(block));
}

// Storage for one face: the last freed one, else the next slot of the current block.
inline void* TakeFace(FaceCarver& carver)
{
	if (FreeFace* face = carver.free)
	{
		carver.free = face->next;
		return face;
	}
	if (carver.used == kFacesPerBlock)
		NewBlock(carver);
	return &carver.block[carver.used++];
}
} // namespace

void* CVornic3DPolygon::operator new(size_t size)
{
	if (size != sizeof(CVornic3DPolygon))
		return ::operator new(size);
	return TakeFace(t_carver);
}

void CVornic3DPolygon::operator delete(void* pointer, size_t size) noexcept
{
	if (pointer == nullptr)
		return;
	if (size != sizeof(CVornic3DPolygon))
	{
		::operator delete(pointer);
		return;
	}
	auto* face = static_cast<FreeFace*>(pointer);
	face->next = t_carver.free;
	t_carver.free = face;
}

CVornic3DPolygon::CRun::CRun()
	: m_carver(&t_carver)
{
}

CVornic3DPolygon* CVornic3DPolygon::CRun::Make(const unsigned int* indices, unsigned int n)
{
	void* slot = TakeFace(*static_cast<FaceCarver*>(m_carver));
	try
	{
		return ::new (slot) CVornic3DPolygon(FromRun{}, indices, n);
	}
	catch (...)
	{
		CVornic3DPolygon::operator delete(slot, sizeof(CVornic3DPolygon));
		throw;
	}
}

CVornic3DPolygon::CVornic3DPolygon(FromRun, const unsigned int* indices, unsigned int n)
	: m_count(n)
{
	if (n >= 3)
		m_indices.assign(indices, indices + n);
}

CVornic3DPolygon::CVornic3DPolygon()
	: m_indices(3, 0)
{
}

CVornic3DPolygon::CVornic3DPolygon(int a, int b, int c)
	: m_indices{static_cast<unsigned int>(a), static_cast<unsigned int>(b), static_cast<unsigned int>(c)}
	, m_count(3)
{
}

CVornic3DPolygon::CVornic3DPolygon(int* indices, int n)
	: m_count(n < 0 ? 0 : static_cast<unsigned int>(n))
{
	if (n >= 3 && indices != nullptr)
		m_indices.assign(indices, indices + n);
}

void CVornic3DPolygon::AddCorner(int index)
{
	if (m_count < 3 && m_count < m_indices.size())
		m_indices[m_count] = static_cast<unsigned int>(index);
	else
		m_indices.push_back(static_cast<unsigned int>(index));
	++m_count;
}

// With no corner set there is nothing to remove: the polygon stays as it is.
void CVornic3DPolygon::PopLastCorner()
{
	if (m_count == 0 || m_indices.empty())
		return;
	m_indices.pop_back();
	--m_count;
	if (m_count <= 2)
	{
		m_count = 3;
		m_indices.resize(3, 0);
	}
}

unsigned int CVornic3DPolygon::NumberOfCorners() const
{
	return static_cast<unsigned int>(m_indices.size());
}

unsigned int CVornic3DPolygon::VertexIndex(unsigned int i) const
{
	return i < m_indices.size() ? m_indices[i] : 0;
}

unsigned int* CVornic3DPolygon::At(unsigned int i)
{
	return i < m_indices.size() ? &m_indices[i] : nullptr;
}

bool CVornic3DPolygon::IsForwordFace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals)
{
	if (vertices == nullptr || normals == nullptr || m_indices.size() < 3)
		return true;
	const CVornic3DVertex n = *normals->At(m_indices[0]);
	const CVornic3DVertex p0 = *vertices->At(m_indices[0]);
	const CVornic3DVertex p1 = *vertices->At(m_indices[1]);
	const CVornic3DVertex p2 = *vertices->At(m_indices[2]);
	const CVornic3DVertex c = (p1 - p0) ^ (p2 - p1);
	return !(c * n < 0.0);
}

float CVornic3DPolygon::Area(CVornicVerticiesTable* vertices, bool fast)
{
	if (vertices == nullptr || m_indices.size() != 3)
		return 0.0f;
	const CVornic3DVertex p0 = *vertices->At(m_indices[0]);
	const CVornic3DVertex p1 = *vertices->At(m_indices[1]);
	const CVornic3DVertex p2 = *vertices->At(m_indices[2]);
	const CVornic3DVertex c = (p1 - p0) ^ (p2 - p0);
	const double m = fast ? static_cast<double>(Fast_Distance_3D(c)) : c.Length();
	return static_cast<float>(0.5 * m);
}

float CVornic3DPolygon::LongestDimention(CVornicVerticiesTable* vertices, bool fast)
{
	if (vertices == nullptr || m_indices.size() != 3)
		return 0.0f;
	const CVornic3DVertex p0 = *vertices->At(m_indices[0]);
	const CVornic3DVertex p1 = *vertices->At(m_indices[1]);
	const CVornic3DVertex p2 = *vertices->At(m_indices[2]);
	auto length = [fast](const CVornic3DVertex& v) { return fast ? Fast_Distance_3D(v) : static_cast<float>(v.Length()); };
	return std::max({length(p0 - p1), length(p0 - p2), length(p1 - p2)});
}

bool CVornic3DPolygon::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (archive->Version() <= 12524 && !(archive->WriteBool(true) && archive->WriteInt(0u) && archive->WriteInt(0u)))
		return false;
	if (!archive->WriteInt(m_count))
		return false;
	for (unsigned int i = 0; i < m_count; ++i)
		if (!archive->WriteInt(VertexIndex(i)))
			return false;
	return true;
}

bool CVornic3DPolygon::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (archive->Version() <= 12524)
	{
		bool legacy = false;
		unsigned int a = 0;
		unsigned int b = 0;
		if (!archive->ReadBool(&legacy) || !archive->ReadInt(&a) || !archive->ReadInt(&b))
			return false;
	}
	unsigned int count = 0;
	if (!archive->ReadInt(&count))
		return false;
	// Every index takes four bytes of the stream.
	if (static_cast<uint64_t>(count) * 4 > archive->RemainingBytes())
		return false;
	m_count = count;
	m_indices.resize(std::max(count, 3u), 0);
	for (unsigned int i = 0; i < count; ++i)
		if (!archive->ReadInt(&m_indices[i]))
			return false;
	return true;
}

} // namespace Vornic
