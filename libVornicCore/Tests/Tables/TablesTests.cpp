/*
 * Checks vertices, polygons, storage tables, compressed blocks and bounding boxes against exact
 * values. Many expectations are literal bytes or the output of zlib itself, because the written
 * form has to stay stable. The block tests write through CVornicZLIBArchiver into a MemoryArchive,
 * take the result apart with RawOfBlock or read it back, and then damage it to see what a failed
 * read leaves behind. MixedFacesBlock and Corners supply a large table and a flat list for
 * comparing faces. Tests that need a document for their tables or camera use DocumentFixture.
 */
#include "../Foundation/MemoryArchive.h"

#include "Vornic3DPolygon.h"
#include "Vornic3DVertex.h"
#include "VornicTextAnnotation.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicBasicTable.h"
#include "VornicBoundingBox.h"
#include "VornicCamera.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMatrix.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicZLIBArchiver.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// The uncompressed bytes of the first block in a written stream.
std::vector<uint8_t> RawOfBlock(const std::vector<uint8_t>& bytes, uint32_t& c, uint32_t& r, size_t offset = 0)
{
	// A block starts with its compressed size and its raw size, four bytes each, followed by the
	// compressed bytes. The sizes are handed back through c and r so that callers can find what
	// comes after the block.
	std::memcpy(&c, bytes.data() + offset, 4);
	std::memcpy(&r, bytes.data() + offset + 4, 4);
	std::vector<uint8_t> raw(r);
	uLongf length = r;
	// An empty vector may return a null data pointer, so an empty block is inflated into this byte
	// instead, with a stated length of 0.
	unsigned char dummy = 0;
	EXPECT_EQ(uncompress(r ? raw.data() : &dummy, &length, bytes.data() + offset + 8, c), Z_OK);
	return raw;
}

// A vector of length 1e-12 still becomes a unit vector. The zero vector has no direction and
// becomes (0, 0.85, 0), whose length is not 1, so IsNormalized can tell that case apart
// afterwards.
TEST(Vertex, NormalizeRescalesTinyVectorsAndGivesUpOnZero)
{
	struct Case
	{
		CVornic3DVertex in;
		CVornic3DVertex out;
	};
	const Case cases[] = {{{1e-12, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0.85, 0}}, {{3, 4, 0}, {0.6, 0.8, 0}}};
	for (const Case& c : cases)
	{
		CVornic3DVertex v = c.in;
		v.Normalize();
		EXPECT_NEAR(v.X(), c.out.X(), 1e-15);
		EXPECT_NEAR(v.Y(), c.out.Y(), 1e-15);
		EXPECT_NEAR(v.Z(), c.out.Z(), 1e-15);
	}
	EXPECT_FALSE(CVornic3DVertex(0, 0.85, 0).IsNormalized());
}

TEST(Vertex, TransformDividesByAbsoluteWAndSkipsIdentity)
{
	CVornic3DVertex v(0.1, 0.2, 0.3);
	v.ModifyByTransform(CVornicMatrix());
	// Compared exactly: passing through the identity must not disturb even the last bit.
	EXPECT_EQ(v.X(), 0.1);
	// w = -2: the point is divided by 2, not mirrored.
	CVornicMatrix projective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2);
	CVornic3DVertex p(2, 4, 6);
	p.ModifyByTransform(projective);
	EXPECT_EQ(p, CVornic3DVertex(1, 2, 3));
	// The matrix applies to the point and not to the plane: z = 5 moves to 6, a distance of 6.
	// Moving the plane instead would give 4.
	EXPECT_DOUBLE_EQ(CVornic3DVertex(1, 1, 5).ComputeDistanceToPlane({0, 0, 0}, {0, 0, 1}, CVornicMatrix::CreateTranslation(0, 0, 1)), 6);
	// X decides the order before Y is looked at, since 1 < 2 holds although 5 > 0.
	EXPECT_TRUE(CVornic3DVertex(1, 5, 0) < CVornic3DVertex(2, 0, 0));
	EXPECT_FALSE(CVornic3DVertex(NAN, 0, 0) == CVornic3DVertex(NAN, 0, 0));
}

// The same vertices go into the float and the double table to show where the two differ: in
// precision and in what At returns past the end.
TEST(StorageTables, FloatFormNarrowsAndAnswersItsOwnOutOfRangeValue)
{
	CVornicBasicFloatVerticesTable floats;
	CVornicBasicVerticesTable doubles;
	floats.PushBack(new CVornic3DVertex(0.1, 0.2, 0.3));
	doubles.PushBack(new CVornic3DVertex(0.1, 0.2, 0.3));
	// The float nearest to 0.1, widened back to double.
	EXPECT_EQ(floats.At(0)->X(), 0.10000000149011612);
	EXPECT_EQ(floats.At(0)->Z(), 0.30000001192092896);
	EXPECT_EQ(doubles.At(0)->X(), 0.1);
	EXPECT_EQ(*floats.At(5), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(*doubles.At(5), CVornic3DVertex(0, 0, 0));
	// Index 1 is past the end of a table of one vertex, so the call neither writes nor grows the
	// table.
	floats.ModifyAt(1, CVornic3DVertex(9, 9, 9));
	EXPECT_EQ(floats.Size(), 1u);
	// The archive always holds doubles; reading appends.
	MemoryArchive out(false);
	ASSERT_TRUE(floats.WriteIntoArchive(&out));
	MemoryArchive in(true, out.Bytes());
	ASSERT_TRUE(doubles.ReadFromArchive(&in));
	EXPECT_EQ(doubles.Size(), 2u);
	// The appended vertex came through the float table, so 0.2 arrives with float precision even
	// though this table holds doubles.
	EXPECT_EQ(doubles.At(1)->Y(), 0.20000000298023224);
	doubles.Resize(4);
	EXPECT_EQ(*doubles.At(3), CVornic3DVertex());
	// The float form grows with records of zeros, shrinks and clears its own records.
	floats.Resize(3);
	ASSERT_EQ(floats.Size(), 3u);
	EXPECT_EQ(*floats.At(2), CVornic3DVertex(0, 0, 0));
	// Three floats per vertex, so three vertices take 9 values, and the packed store has to follow
	// each resize.
	EXPECT_EQ(floats.Packed().size(), 9u);
	floats.Resize(1);
	EXPECT_EQ(floats.Packed().size(), 3u);
	floats.Clear(false);
	EXPECT_EQ(floats.Size(), 0u);
	EXPECT_TRUE(floats.Packed().empty());
}

// A new polygon already reports three corners, and the first corners added fill those places, so
// four additions give a count of 4 and not 7.
TEST(Polygon, CornersArchiveAndMeasures)
{
	CVornic3DPolygon p;
	EXPECT_EQ(p.NumberOfCorners(), 3u);
	for (int i : {4, 5, 6, 7})
		p.AddCorner(i);
	EXPECT_EQ(p.NumberOfCorners(), 4u);
	EXPECT_EQ(p.VertexIndex(3), 7u);
	p.PopLastCorner();
	p.PopLastCorner();
	// Two pops from four corners still leave a count of 3, because the count does not drop below a
	// triangle. The vacated third corner reads as 0.
	EXPECT_EQ(p.NumberOfCorners(), 3u);
	EXPECT_EQ(p.VertexIndex(2), 0u);
	// The result is an estimate in whole units. For (3, 4, 0), hi = 4096, mid = 3072 and lo = 0 in
	// 1024ths, so 4096 + 0 + 11 * 96 = 5152, and 5152 >> 10 = 5. A length of 0.5 is 512 and shifts
	// down to 0.
	EXPECT_EQ(Fast_Distance_3D(CVornic3DVertex(3, 4, 0)), 5.0f);
	EXPECT_EQ(Fast_Distance_3D(CVornic3DVertex(0.5, 0, 0)), 0.0f);
	// hi + lo/4 + 11·(mid/32), in 1024ths: (102400 + 0 + 35200) >> 10 and (102400 + 25600 + 35200) >> 10.
	EXPECT_EQ(Fast_Distance_3D(CVornic3DVertex(100, -100, 0)), 134.0f);
	EXPECT_EQ(Fast_Distance_3D(CVornic3DVertex(100, 100, 100)), 159.0f);
	// Coordinates whose 1024ths pass 32 bits (geo-referenced scenes) still give their length.
	EXPECT_NEAR(Fast_Distance_3D(CVornic3DVertex(-3e6, 0, 0)), 3e6, 1.0);
	// The estimate is 2e6 * (1 + 1/4 + 11/32) = 3.1875e6, inside the tolerance, while the true
	// length is about 3.46e6.
	EXPECT_NEAR(Fast_Distance_3D(CVornic3DVertex(2e6, 2e6, 2e6)), 3.1e6, 0.1e6);

	// Version 12524 carries the legacy prefix, 12525 does not.
	CVornic3DPolygon triangle(1, 2, 3);
	MemoryArchive legacy(false);
	legacy.SetVersion(12524);
	ASSERT_TRUE(triangle.WriteIntoArchive(&legacy));
	MemoryArchive current(false);
	current.SetVersion(12525);
	ASSERT_TRUE(triangle.WriteIntoArchive(&current));
	// The corners are the same in both, so the 9 extra bytes are the prefix alone.
	EXPECT_EQ(legacy.Bytes().size(), current.Bytes().size() + 9);
	// The corner count comes first and then the indices, each as four bytes with the lowest first.
	const std::vector<uint8_t> exact = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
	EXPECT_EQ(current.Bytes(), exact);
	// A count larger than the stream is refused before anything is allocated.
	MemoryArchive huge(true, {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0});
	// The stream states 0x7FFFFFFF corners, but only four bytes follow the count.
	huge.SetVersion(13066);
	CVornic3DPolygon read;
	EXPECT_FALSE(read.ReadFromArchive(&huge));
}

// Gives a test a new document in which to create its tables and camera, and destroys it
// afterwards.
class DocumentFixture : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	CVornicDocument* m_doc = nullptr;
};

TEST_F(DocumentFixture, PolygonAreaAndFacing)
{
	CVornicVerticiesTable* v = CVornicVerticiesTable::Create(m_doc, false);
	CVornicVerticiesNormalsTable* n = CVornicVerticiesNormalsTable::Create(m_doc, false);
	v->PushBack(0, 0, 0);
	v->PushBack(1, 0, 0);
	v->PushBack(0, 1, 0);
	n->PushBack(0, 0, 1);
	// The corners run counter-clockwise seen from +Z, so the face agrees with the stored normal
	// (0, 0, 1) until the normals are flipped. Its area is 1 * 1 / 2.
	CVornic3DPolygon t(0, 1, 2);
	EXPECT_EQ(t.Area(v, false), 0.5f);
	EXPECT_TRUE(t.IsForwordFace(v, n));
	n->FlipNormals();
	EXPECT_FALSE(t.IsForwordFace(v, n));
	// A null pointer still takes up an index and is stored as a default vertex, so later indices
	// do not shift.
	v->PushBack(nullptr);
	EXPECT_EQ(*v->At(3), CVornic3DVertex());
}

TEST(CompressedBlock, VertexBlockBytesAreExact)
{
	CVornicBasicVerticesTable table;
	table.PushBack(new CVornic3DVertex(1.5, -2, 0));
	MemoryArchive out(false);
	ASSERT_TRUE(CVornicZLIBArchiver(&out).WriteVerticesTable(&table));
	uint32_t c = 0;
	uint32_t r = 0;
	const std::vector<uint8_t> raw = RawOfBlock(out.Bytes(), c, r);
	// Coordinates are stored as single-precision floats with the highest byte first: 1.5 is 3F C0
	// 00 00 and -2 is C0 00 00 00. The two block sizes are laid out the other way round, lowest
	// byte first.
	const std::vector<uint8_t> expected = {0x3F, 0xC0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0};
	EXPECT_EQ(raw, expected);
	EXPECT_EQ(r, 12u);
	// The compressed bytes are exactly zlib's level-1 stream of those raw bytes.
	std::vector<uint8_t> zlibStream(compressBound(12));
	uLongf zlibSize = zlibStream.size();
	ASSERT_EQ(compress2(zlibStream.data(), &zlibSize, expected.data(), 12, 1), Z_OK);
	zlibStream.resize(zlibSize);
	// The first 8 bytes are the two sizes, so the comparison starts after them.
	EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin() + 8, out.Bytes().end()), zlibStream);
	EXPECT_EQ(out.Bytes().size(), 8 + c);

	MemoryArchive in(true, out.Bytes());
	CVornicBasicFloatVerticesTable back;
	ASSERT_TRUE(CVornicZLIBArchiver(&in).ReadVerticesFromArchive(&back));
	ASSERT_EQ(back.Size(), 1u);
	EXPECT_EQ(*back.At(0), CVornic3DVertex(1.5, -2, 0));
}

TEST(CompressedBlock, EmptyTablesAndSignedZero)
{
	CVornicBasicVerticesTable empty;
	MemoryArchive out(false);
	ASSERT_TRUE(CVornicZLIBArchiver(&out).WriteVerticesTable(&empty));
	uint32_t c = 0;
	uint32_t r = 0;
	RawOfBlock(out.Bytes(), c, r);
	EXPECT_EQ(r, 0u);
	// Even with no input, zlib writes a stream: 2 bytes of header, 2 for an empty block and 4 for
	// the checksum.
	EXPECT_EQ(c, 8u);
	// Decoded as IEEE single precision: -0.0 stays -0.0, out-of-range values are infinities.
	CVornicBasicVerticesTable odd;
	// 1e300 is beyond the range of a float, so narrowing turns it into infinity with its sign
	// kept.
	odd.PushBack(new CVornic3DVertex(-0.0, 1e300, -1e300));
	MemoryArchive out2(false);
	ASSERT_TRUE(CVornicZLIBArchiver(&out2).WriteVerticesTable(&odd));
	MemoryArchive in(true, out2.Bytes());
	CVornicBasicVerticesTable back;
	ASSERT_TRUE(CVornicZLIBArchiver(&in).ReadVerticesFromArchive(&back));
	EXPECT_TRUE(std::signbit(back.At(0)->X()));
	// Comparing with 0.0 cannot detect a lost sign, since -0.0 == 0.0, which is why signbit is
	// tested as well.
	EXPECT_EQ(back.At(0)->X(), 0.0);
	EXPECT_TRUE(std::isinf(back.At(0)->Y()) && back.At(0)->Y() > 0);
	EXPECT_TRUE(std::isinf(back.At(0)->Z()) && back.At(0)->Z() < 0);
}

TEST_F(DocumentFixture, PolygonBlockCarriesCornerCounts)
{
	CVornicPolygonsTable* table = CVornicPolygonsTable::Create(m_doc);
	table->AddPolygon(0, 1, 2);
	int quad[4] = {2, 3, 4, 5};
	table->Polygons().push_back(new CVornic3DPolygon(quad, 4));
	MemoryArchive out(false);
	ASSERT_TRUE(CVornicZLIBArchiver(&out).WritePolygonsTable(table));
	uint32_t c = 0;
	uint32_t r = 0;
	const std::vector<uint8_t> raw = RawOfBlock(out.Bytes(), c, r);
	// 3 + 4 corners of 4 bytes each make 28. The last raw byte is the low byte of the quad's last
	// index, 5.
	EXPECT_EQ(r, 28u);
	EXPECT_EQ(raw[27], 5);
	// The corner counts follow the compressed bytes uncompressed. The block itself holds only a
	// run of indices and cannot tell where one face ends.
	const std::vector<uint8_t> counts(out.Bytes().begin() + 8 + c, out.Bytes().end());
	EXPECT_EQ(counts, (std::vector<uint8_t>{3, 0, 0, 0, 4, 0, 0, 0}));
	MemoryArchive in(true, out.Bytes());
	std::vector<CVornic3DPolygon*> back;
	ASSERT_TRUE(CVornicZLIBArchiver(&in).ReadPolygonsFromArchive(back));
	ASSERT_EQ(back.size(), 2u);
	EXPECT_EQ(back[1]->NumberOfCorners(), 4u);
	EXPECT_EQ(back[1]->VertexIndex(3), 5u);
	// The reader hands out newly made polygons in a plain vector, so the caller has to delete
	// them.
	for (CVornic3DPolygon* p : back)
		delete p;
}

// A table of faces of 3 to 12 corners, enough that its block inflates in many pieces with faces
// across the pieces' ends, written as a polygon block followed by a marker word.
std::vector<uint8_t> MixedFacesBlock(CVornicPolygonsTable* table, unsigned int marker)
{
	// Eight faces have 41 corners together, so 60000 faces give 307500 corners, or 1230000 raw
	// bytes.
	const int sizes[] = {3, 4, 7, 3, 3, 12, 4, 5};
	for (int i = 0; i < 60000; ++i)
	{
		int corners[12];
		// Corner k of face i is i * 7919 + k * 104729, for example 217377 for i = 1 and k = 2. A
		// face that is lost, repeated or shifted therefore shows up in the comparison.
		for (int k = 0; k < sizes[i % 8]; ++k)
			corners[k] = static_cast<int>((static_cast<unsigned int>(i) * 7919u + static_cast<unsigned int>(k) * 104729u) & 0x7FFFFFFFu);
		table->AddPolygon(corners, sizes[i % 8]);
	}
	MemoryArchive out(false);
	EXPECT_TRUE(CVornicZLIBArchiver(&out).WritePolygonsTable(table));
	EXPECT_TRUE(out.ReadWrite(marker));
	return out.Bytes();
}

// Puts each face's corner count ahead of its indices, so two lists with the same indices divided
// differently between faces do not compare equal.
std::vector<unsigned int> Corners(const std::vector<CVornic3DPolygon*>& faces)
{
	std::vector<unsigned int> corners;
	for (const CVornic3DPolygon* face : faces)
	{
		corners.push_back(face->NumberOfCorners());
		for (unsigned int k = 0; k < face->NumberOfCorners(); ++k)
			corners.push_back(face->VertexIndex(k));
	}
	return corners;
}

TEST_F(DocumentFixture, LargePolygonBlocksComeBackFaceForFace)
{
	// Counts parsed in place (faces made as their corners inflate) and counts read one by one give
	// the same faces, and the stream goes on right after the counts.
	CVornicPolygonsTable* table = CVornicPolygonsTable::Create(m_doc);
	const std::vector<uint8_t> bytes = MixedFacesBlock(table, 0xC0FFEEu);
	const std::vector<unsigned int> expected = Corners(table->Polygons());
	for (bool inPlace : {false, true})
	{
		MemoryArchive in(true, bytes, inPlace);
		std::vector<CVornic3DPolygon*> back;
		ASSERT_TRUE(CVornicZLIBArchiver(&in).ReadPolygonsFromArchive(back)) << inPlace;
		EXPECT_EQ(back.size(), table->Size()) << inPlace;
		EXPECT_TRUE(Corners(back) == expected) << inPlace;
		unsigned int marker = 0;
		EXPECT_TRUE(in.ReadWrite(marker));
		EXPECT_EQ(marker, 0xC0FFEEu) << inPlace;
		for (CVornic3DPolygon* p : back)
			delete p;
	}
}

// A block's compressed bytes, made a slice at a time, are exactly zlib's one level-1 stream of
// its raw bytes: for tables of many slices in both vertex forms, and for faces across the slices'
// ends, one of them more than a slice long.
TEST_F(DocumentFixture, LargeBlocksAreZlibsStreamOfTheirRawBytes)
{
	// Takes the block apart, compresses its raw bytes in a single call and expects the same
	// stream. An ASSERT that fails in here leaves only the lambda, and the test goes on with the
	// next table.
	const auto expectOneStream = [](const std::vector<uint8_t>& bytes, size_t rawSize, const char* what) {
		uint32_t c = 0;
		uint32_t r = 0;
		const std::vector<uint8_t> raw = RawOfBlock(bytes, c, r);
		EXPECT_EQ(r, rawSize) << what;
		std::vector<uint8_t> zlibStream(compressBound(static_cast<uLong>(raw.size())));
		uLongf zlibSize = zlibStream.size();
		ASSERT_EQ(compress2(zlibStream.data(), &zlibSize, raw.data(), static_cast<uLong>(raw.size()), 1), Z_OK);
		zlibStream.resize(zlibSize);
		EXPECT_EQ(c, zlibSize) << what;
		EXPECT_TRUE(std::equal(zlibStream.begin(), zlibStream.end(), bytes.begin() + 8)) << what;
	};
	CVornicBasicVerticesTable objects;
	CVornicBasicFloatVerticesTable packed;
	for (int i = 0; i < 30000; ++i)
	{
		const CVornic3DVertex v(i * 0.25, (i % 97) * -1.5, (i * 7919 % 1000) * 1e-3);
		objects.PushBack(new CVornic3DVertex(v));
		packed.PushBack(new CVornic3DVertex(v));
	}
	// Both tables are written through the same base pointer type. Each vertex takes 12 raw bytes
	// whichever way the table stores it, so the two blocks have the same raw size of 360000.
	for (CVornicBasicVerticesTable* table : {&objects, static_cast<CVornicBasicVerticesTable*>(&packed)})
	{
		MemoryArchive out(false);
		ASSERT_TRUE(CVornicZLIBArchiver(&out).WriteVerticesTable(table));
		expectOneStream(out.Bytes(), 30000 * 12, table == &objects ? "vertex objects" : "packed vertices");
	}

	CVornicPolygonsTable* faces = CVornicPolygonsTable::Create(m_doc);
	// The marker after the counts does not matter here, as only the block's own compressed bytes
	// are compared.
	std::vector<uint8_t> mixed = MixedFacesBlock(faces, 0u);
	size_t corners = 0;
	for (const CVornic3DPolygon* face : faces->Polygons())
		corners += face->NumberOfCorners();
	expectOneStream(mixed, corners * 4, "mixed faces");
	// 20000 corners are 80000 raw bytes in one face.
	std::vector<int> longFace(20000);
	for (size_t k = 0; k < longFace.size(); ++k)
		longFace[k] = static_cast<int>(k * 31 % 5000);
	faces->AddPolygon(longFace.data(), static_cast<int>(longFace.size()));
	// A short face after the long one shows that the writer carries on correctly once the long
	// face is done.
	faces->AddPolygon(1, 2, 3);
	MemoryArchive out(false);
	ASSERT_TRUE(CVornicZLIBArchiver(&out).WritePolygonsTable(faces));
	expectOneStream(out.Bytes(), (corners + longFace.size() + 3) * 4, "a face longer than a slice");
	MemoryArchive in(true, out.Bytes());
	std::vector<CVornic3DPolygon*> back;
	ASSERT_TRUE(CVornicZLIBArchiver(&in).ReadPolygonsFromArchive(back));
	EXPECT_TRUE(Corners(back) == Corners(faces->Polygons()));
	for (CVornic3DPolygon* p : back)
		delete p;
}

TEST_F(DocumentFixture, DamagedPolygonBlocksLeaveTheTableAsItWas)
{
	// A block that does not inflate to exactly its stated size with a matching sum adds no face
	// (those made from its first pieces are taken back) and leaves its counts unread; one whose
	// stream ends short of its stated size, and a corner count of 0, fail the read.
	CVornicPolygonsTable* table = CVornicPolygonsTable::Create(m_doc);
	const std::vector<uint8_t> bytes = MixedFacesBlock(table, 0);
	uint32_t c = 0;
	uint32_t r = 0;
	std::memcpy(&c, bytes.data(), 4);
	std::memcpy(&r, bytes.data() + 4, 4);
	// One change to an intact block. With ok true the read reports success but adds nothing; with
	// ok false it reports failure, and the contents of the list are then not checked.
	struct Case
	{
		const char* what;
		size_t at;
		uint32_t word; // replaces the four bytes at at
		bool ok;
	};
	uint32_t sum = 0;
	// The zlib stream ends with its four-byte checksum. The compressed bytes start at 8 and run
	// for c bytes, so the checksum begins at 8 + c - 4 = 4 + c.
	std::memcpy(&sum, bytes.data() + 4 + c, 4);
	uint32_t middle = 0;
	std::memcpy(&middle, bytes.data() + 8 + c / 2, 4);
	// Inverting bits guarantees that the damaged word differs from the original whatever zlib
	// produced. The last case hits the count of face 1000, since the counts begin at 8 + c and
	// take 4 bytes each.
	const Case cases[] = {{"wrong sum", 4 + c, sum ^ 0x01000000u, true}, {"middle bytes changed", 8 + c / 2, ~middle, true},
		{"header", 8, 0x0000DA77u, true}, {"size too large", 4, r + 4, false}, {"size too small", 4, r - 4, true},
		{"a count of 0", 8 + c + 4 * 1000, 0, false}};
	for (const Case& k : cases)
		for (bool inPlace : {false, true})
		{
			std::vector<uint8_t> damaged = bytes;
			std::memcpy(damaged.data() + k.at, &k.word, 4);
			MemoryArchive in(true, damaged, inPlace);
			// The list already holds one face, so taking back the faces of a failed block must
			// remove only those and not clear the list.
			std::vector<CVornic3DPolygon*> back = {new CVornic3DPolygon(1, 2, 3)};
			EXPECT_EQ(CVornicZLIBArchiver(&in).ReadPolygonsFromArchive(back), k.ok) << k.what << inPlace;
			if (k.ok)
			{
				EXPECT_EQ(back.size(), 1u) << k.what << inPlace;
				unsigned int first = 0;
				EXPECT_TRUE(in.ReadWrite(first));
				// The next word in the stream is the first corner count, and the first face made
				// by MixedFacesBlock has 3 corners.
				EXPECT_EQ(first, 3u) << k.what << inPlace;
			}
			for (CVornic3DPolygon* p : back)
				delete p;
		}
}

TEST(CompressedBlock, DamagedBlocksFailOrStayEmpty)
{
	// Sizes beyond the stream fail before any allocation; a stream that does not inflate
	// leaves the table unchanged; a corner count of 0 fails.
	struct Case
	{
		std::vector<uint8_t> bytes;
		bool ok;
	};
	// Both sizes are plausible here and the 4 stated bytes are present, but they are not a zlib
	// stream. The read succeeds with nothing added, unlike the cases whose sizes or length already
	// rule the block out.
	std::vector<uint8_t> garbage = {4, 0, 0, 0, 12, 0, 0, 0, 1, 2, 3, 4};
	const Case cases[] = {{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
		{{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x01}, false}, {garbage, true}, {{1, 0}, false}};
	for (const Case& c : cases)
	{
		MemoryArchive in(true, c.bytes);
		CVornicBasicVerticesTable table;
		EXPECT_EQ(CVornicZLIBArchiver(&in).ReadVerticesFromArchive(&table), c.ok);
		EXPECT_EQ(table.Size(), 0u);
	}
	std::vector<uint8_t> empty;
	MemoryArchive out(false);
	CVornicZLIBArchiver(&out).WriteByteBuffer(nullptr, 0);
	// An empty buffer is written as two zero sizes and no stream at all, while an empty vertex
	// table still writes an 8-byte stream.
	EXPECT_EQ(out.Bytes(), std::vector<uint8_t>(8, 0));
}

TEST(BoundingBox, IncludeTransformAndFlatBoxes)
{
	CVornicBoundingBox box;
	EXPECT_EQ(box.LongestDimensionLength(), 0.0);
	CVornicBoundingBox part({1, 2, 3}, {4, 5, 6});
	box.Include(part);
	// The included box has corners but was not marked as valid, so it is ignored and the empty box
	// keeps its kEmpty bounds.
	EXPECT_EQ(box.Min().X(), CVornicBoundingBox::kEmpty);
	part.MarkAsValid(true);
	box.Include(part);
	// The bits of the corner number choose between Min and Max, with bit 0 for X and bit 2 for Z.
	// Number 5 is binary 101, so X and Z come from Max and Y from Min.
	EXPECT_EQ(box.Corner(5), CVornic3DVertex(4, 2, 6));
	// Taking in a valid box extends the bounds but does not mark the receiving box as valid.
	EXPECT_FALSE(box.IsValid());

	CVornicBoundingBox unit({0, 0, 0}, {1, 1, 1});
	const double c = std::cos(M_PI / 4);
	const double s = std::sin(M_PI / 4);
	unit.ModifyByTransform(CVornicMatrix(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
	// The corner (0, 1) turns to x = -sin(45°), which becomes the new minimum.
	EXPECT_NEAR(unit.Min().X(), -0.7071067811865476, 1e-12);
	unit.ModifyByTransform(CVornicMatrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
	// Turning back only the grown extent would give x from -0.5 to 1.5. Getting the unit box again
	// requires the box to keep more than its current Min and Max between transforms.
	EXPECT_TRUE(unit == CVornicBoundingBox({0, 0, 0}, {1, 1, 1}));

	CVornicBoundingBox flat({0, 0, 5}, {1, 1, 5});
	flat.FixZeroWidth();
	// Only the axis with no width is widened; X keeps its bounds.
	EXPECT_EQ(flat.Min().Z(), 5 - 1e-9);
	EXPECT_EQ(flat.Max().X(), 1.0);
	CVornic3DVertex normal;
	CVornic3DVertex longest;
	// The box has no depth along Z, which gives the normal, and 4 along X exceeds 2 along Y, which
	// gives the longest direction.
	CVornicBoundingBox({0, 0, 0}, {4, 2, 0}).PlaneNormal(&normal, &longest);
	EXPECT_EQ(normal, CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(longest, CVornic3DVertex(1, 0, 0));
	CVornic3DVertex a;
	CVornic3DVertex b;
	// The segment ends at x = -0.5, short of the box. The call answers true all the same and both
	// points read kEmpty, so the return value alone does not say that a crossing was found.
	EXPECT_TRUE(CVornicBoundingBox({0, 0, 0}, {1, 1, 1}).IntersectLine({-1, 0.5, 0.5}, {-0.5, 0.5, 0.5}, &a, &b));
	EXPECT_EQ(a.X(), CVornicBoundingBox::kEmpty);
	EXPECT_EQ(b.X(), CVornicBoundingBox::kEmpty);
}

// In the frame of u = x and v = y the ratio is the extent along y over that along x × y = z; the
// box is narrowed along y to lower it and along z to raise it.
TEST(BoundingBox, AspectRatioInAFrameAndNarrowingToAnother)
{
	const CVornic3DVertex u(1, 0, 0);
	const CVornic3DVertex v(0, 1, 0);
	const CVornicBoundingBox box({0, 0, 0}, {1, 2, 1});
	EXPECT_DOUBLE_EQ(box.AspectRatio(u, v), 2.0);

	CVornicBoundingBox lower(box);
	lower.ModifyToHaveAspectRatio(1.0, u, v);
	// The cut is made at the Max side: y runs from 0 to 1 afterwards, where a cut centred on the
	// box would leave Max at 1.5.
	EXPECT_NEAR(lower.Max().Y(), 1.0, 1e-12);
	EXPECT_NEAR(lower.Max().Z(), 1.0, 1e-12);
	EXPECT_NEAR(lower.Max().X(), 1.0, 1e-12);

	CVornicBoundingBox higher(box);
	higher.ModifyToHaveAspectRatio(4.0, u, v);
	// The extent along y stays 2, so a ratio of 4 needs 2 / 4 = 0.5 along z.
	EXPECT_NEAR(higher.Max().Z(), 0.5, 1e-12);
	EXPECT_NEAR(higher.Max().Y(), 2.0, 1e-12);
	EXPECT_NEAR(higher.AspectRatio(u, v), 4.0, 1e-12);
}

TEST_F(DocumentFixture, BoxTakesPathBoundsAndGrowsByAnnotationAndCamera)
{
	CVornicBoundingBox box({-10, -10, -10}, {10, 10, 10});
	CVornicBasicPathLineSegment segment(CVornicNormal({0, 0, 0}, {0, 1, 0}), CVornicNormal({0, 0, 1}, {0, 1, 0}));
	// A path replaces the bounds instead of extending them: the box from -10 to 10 shrinks to the
	// segment. The annotation and the camera below extend what is there.
	box.Include(&segment);
	EXPECT_EQ(box.Min(), CVornic3DVertex(0, 0, 0));
	EXPECT_EQ(box.Max(), CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(box.Corner(7), CVornic3DVertex(0, 0, 1));

	CVornicTextAnnotation annotation;
	annotation.SetDefintionPoints({{2, -1, 0}, {1, 3, 0.5}});
	box.Include(&annotation);
	EXPECT_EQ(box.Min(), CVornic3DVertex(0, -1, 0));
	EXPECT_EQ(box.Max(), CVornic3DVertex(2, 3, 1));
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	camera->SetLocalMatrix(CVornicMatrix::CreateTranslation(5, 0.5, -2));
	// The camera counts as the point (5, 0.5, -2), so only Max X and Min Z change.
	box.Include(camera);
	EXPECT_EQ(box.Min(), CVornic3DVertex(0, -1, -2));
	EXPECT_EQ(box.Max(), CVornic3DVertex(5, 3, 1));
	// The casts select the overload, which a plain nullptr would leave ambiguous. Null leaves the
	// bounds as they are, even for a path, which would otherwise replace them.
	box.Include(static_cast<CVornicCamera*>(nullptr));
	box.Include(static_cast<CVornicBasicPath*>(nullptr));
	box.Include(static_cast<CVornicBasicAnnotation*>(nullptr));
	EXPECT_EQ(box.Max(), CVornic3DVertex(5, 3, 1));
	EXPECT_FALSE(box.IsValid());
}

} // namespace
